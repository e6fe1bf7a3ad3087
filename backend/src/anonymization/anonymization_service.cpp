#include "anonymization/anonymization_service.hpp"

#include "anonymization/result_relabel.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::anonymization {
namespace {

// The document and its detections, or why they cannot be had.
struct Loaded {
  SourceDocument document;
  std::vector<SourceDetection> detections;
};

std::variant<Loaded, ResultProblem, security::KeyProblem> load(DocumentSource& documents,
                                                               const std::string& document_id) {
  DocumentLookup lookup = documents.document(document_id);
  if (lookup.problem) return *lookup.problem;
  if (!lookup.document) return ResultProblem::DocumentNotFound;
  auto detections = documents.detections(document_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&detections)) return *problem;
  return Loaded{std::move(*lookup.document),
                std::move(std::get<std::vector<SourceDetection>>(detections))};
}

// The original values of the confirmed findings, and those of the people among them.
void add_confirmed(const Loaded& input, ResultView& view) {
  for (const SourceDetection& detection : input.detections) {
    if (detection.status != "confirmed") continue;
    auto value = util::utf16_slice(input.document.text, static_cast<std::int64_t>(detection.start),
                                   static_cast<std::int64_t>(detection.end));
    if (!value) continue;
    if (detection.pii_type == "PERSON") view.confirmed_people.push_back(*value);
    view.confirmed_originals.push_back(std::move(*value));
  }
}

// The surfaces of the PERSON findings an anonymization applies.
std::vector<std::string> applied_people(std::string_view text, const std::vector<SourceDetection>& selected) {
  std::vector<std::string> people;
  for (const SourceDetection& detection : selected) {
    if (detection.pii_type != "PERSON") continue;
    auto value = util::utf16_slice(text, static_cast<std::int64_t>(detection.start),
                                   static_cast<std::int64_t>(detection.end));
    if (value) people.push_back(std::move(*value));
  }
  return people;
}

// The detections the user rejected: the values there stay as written.
std::vector<SourceDetection> declined(const std::vector<SourceDetection>& detections) {
  std::vector<SourceDetection> rejected;
  for (const SourceDetection& detection : detections) {
    if (detection.status == "rejected") rejected.push_back(detection);
  }
  return rejected;
}

}  // namespace

AnonymizeAnswer AnonymizationService::anonymize(const std::string& document_id,
                                                const SelectionOptions& options) {
  return anonymize_once(document_id, options, true);
}

AnonymizeAnswer AnonymizationService::anonymize_once(const std::string& document_id,
                                                     const SelectionOptions& options, bool mark_replaced_places) {
  auto loaded = load(documents_, document_id);
  if (auto* problem = std::get_if<ResultProblem>(&loaded)) return *problem;
  if (auto* problem = std::get_if<security::KeyProblem>(&loaded)) return *problem;
  Loaded& input = std::get<Loaded>(loaded);
  const std::vector<SourceDetection> selected = select_detections(input.detections, options);
  const std::string& project_id = input.document.project_id;

  ResultView view;
  {
    std::lock_guard lock(mutex_);
    auto overrides = overrides_.list(project_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&overrides)) return *problem;
    auto mapping = store_.mapping(project_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
    ProjectMapping& grown = std::get<ProjectMapping>(mapping);

    const std::vector<LabelOverride>& labels = std::get<std::vector<LabelOverride>>(overrides);

    ResultRecord record;
    record.options = options;
    const std::vector<SourceDetection> rejected = declined(input.detections);
    record.fingerprint = selection_fingerprint(input.document.text, selected, rejected);
    auto stored = store_.result(document_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&stored)) return *problem;
    auto& earlier = std::get<std::optional<AnonymizationStore::StoredRecord>>(stored);
    if (earlier && earlier->project_id == project_id && earlier->record.fingerprint == record.fingerprint &&
        mapping_holds(grown, earlier->record.outcome)) {
      // The same places replaced as before: the same text, its placeholders
      // bound as they were, with today's labels.
      record.outcome = std::move(earlier->record.outcome);
      take_up_labels(document_id, selected, labels, grown, record.outcome);
      recount_findings(selected, record.outcome);
      record.outcome.mapping = mapping_view(grown, record.outcome.replacements);
    } else {
      record.outcome = anonymize_text(document_id, input.document.text, selected, labels, grown, rejected);
    }
    if (auto problem = store_.save(project_id, grown, document_id, record)) return *problem;
    view = ResultView{std::move(record.outcome), project_id, {}, record.options};
  }
  if (mark_replaced_places && !view.outcome.repeated_places.empty() &&
      documents_.add_replaced_places(document_id, view.outcome.repeated_places) > 0) {
    return anonymize_once(document_id, options, false);
  }
  documents_.mark_anonymized(document_id, applied_people(input.document.text, selected));
  add_confirmed(input, view);
  return view;
}

AnonymizeAnswer AnonymizationService::anonymized(const std::string& document_id) {
  auto loaded = load(documents_, document_id);
  if (auto* problem = std::get_if<ResultProblem>(&loaded)) return *problem;
  if (auto* problem = std::get_if<security::KeyProblem>(&loaded)) return *problem;
  Loaded& input = std::get<Loaded>(loaded);

  AnonymizeAnswer answer = current_result(document_id, input.document, input.detections);
  if (auto* view = std::get_if<ResultView>(&answer)) add_confirmed(input, *view);
  return answer;
}

AnonymizeAnswer AnonymizationService::current_result(const std::string& document_id,
                                              const SourceDocument& document,
                                              const std::vector<SourceDetection>& detections) {
  std::lock_guard lock(mutex_);
  auto stored = store_.result(document_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&stored)) return *problem;
  auto& found = std::get<std::optional<AnonymizationStore::StoredRecord>>(stored);
  if (!found) return ResultProblem::NotAnonymized;
  ResultRecord& record = found->record;
  const std::string& project_id = found->project_id;

  const std::vector<SourceDetection> selected = select_detections(detections, record.options);
  const std::vector<SourceDetection> rejected = declined(detections);
  if (selection_fingerprint(document.text, selected, rejected) != record.fingerprint) {
    return ResultProblem::Stale;
  }

  auto overrides = overrides_.list(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&overrides)) return *problem;
  auto mapping = store_.shared_mapping(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
  const ProjectMapping& current = *std::get<std::shared_ptr<const ProjectMapping>>(mapping);

  // A rename is taken up without anonymizing again: the placeholders keep
  // their values, only their labels change.
  ProjectMapping renewed = current;
  ResultRecord renewed_record = record;
  if (!take_up_labels(document_id, selected, std::get<std::vector<LabelOverride>>(overrides), renewed,
                      renewed_record.outcome)) {
    record.outcome.mapping = mapping_view(current, record.outcome.replacements);
    return ResultView{std::move(record.outcome), project_id, {}, record.options};
  }
  if (store_.save(project_id, renewed, document_id, renewed_record)) {
    record.outcome.mapping = mapping_view(current, record.outcome.replacements);
    return ResultView{std::move(record.outcome), project_id, {kRenameConvergenceFailed},
                      record.options};
  }
  return ResultView{std::move(renewed_record.outcome), project_id, {}, record.options};
}

StoredResultAnswer AnonymizationService::stored_result(const std::string& document_id) {
  AnonymizeAnswer answer = anonymized(document_id);
  if (auto* problem = std::get_if<ResultProblem>(&answer)) return *problem;
  if (auto* problem = std::get_if<security::KeyProblem>(&answer)) return *problem;
  ResultView& view = std::get<ResultView>(answer);
  return StoredResult{document_id, view.project_id, std::move(view.outcome.anonymized_text),
                      std::move(view.outcome.replacements)};
}

std::variant<ProjectMapping, security::KeyProblem> AnonymizationService::project_mapping(
    const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return store_.mapping(project_id);
}

std::variant<std::shared_ptr<const ProjectMapping>, security::KeyProblem>
AnonymizationService::shared_project_mapping(const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return store_.shared_mapping(project_id);
}

std::int64_t AnonymizationService::mapping_entry_count(const std::string& project_id) {
  return store_.entry_count(project_id);
}

void AnonymizationService::forget_result(const std::string& document_id) {
  std::lock_guard lock(mutex_);
  store_.forget_result(document_id);
}

}  // namespace veskor::backend::anonymization
