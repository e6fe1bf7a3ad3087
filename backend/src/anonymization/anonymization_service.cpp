/*
 * Anonymizes one document against its project's shared mapping and answers the stored result. Each
 * call first loads the document and its detections, then holds the service mutex while it reads
 * the label overrides, the mapping and the stored result, builds a ReplacementPlan and its
 * fingerprint, and saves. A stored result whose fingerprint still matches is reused and only takes
 * up renamed labels; any other selection is anonymized anew. anonymize can turn unmarked replaced
 * places into findings and then runs once more. Reads answer Stale when the current detections no
 * longer give the stored fingerprint.
 */
#include "anonymization/anonymization_service.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "anonymization/result_relabel.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::anonymization {
namespace {

// The document and its detections, or why they cannot be had.
struct Loaded {
  SourceDocument document;
  std::vector<SourceDetection> detections;
};

// Problems are checked in a fixed order: the lookup's own problem is passed on as it stands, then
// a missing document, then a key problem while reading the detections.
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

// The values of the detections `picked` chooses, as util::utf16_slice reads
// each (nothing for a range it refuses), in their order. The offsets are
// translated in one pass over the text, not one pass per detection.
template <typename Pick>
std::vector<std::pair<const SourceDetection*, std::string>> values_of(std::string_view text,
                                                                       const std::vector<SourceDetection>& detections,
                                                                       Pick&& picked) {
  // Collects the start and end offsets of every picked detection, then sorts and dedupes them so
  // that each distinct offset is translated only once.
  std::vector<std::size_t> units;
  for (const SourceDetection& detection : detections) {
    if (!picked(detection)) continue;
    units.push_back(detection.start);
    units.push_back(detection.end);
  }
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  // An empty optional in bytes marks an offset that exact_byte_at cannot translate; detections
  // that touch it are dropped below.
  std::vector<std::optional<std::size_t>> bytes(units.size());
  util::Utf16ToBytes to_bytes(text);
  for (std::size_t i = 0; i < units.size(); ++i) bytes[i] = to_bytes.exact_byte_at(units[i]);
  // Every offset looked up here was inserted above, so lower_bound lands on it exactly. This
  // relies on `picked` answering the same for a detection in both passes.
  const auto byte_of = [&](std::size_t unit) {
    return bytes[static_cast<std::size_t>(std::lower_bound(units.begin(), units.end(), unit) - units.begin())];
  };
  std::vector<std::pair<const SourceDetection*, std::string>> values;
  for (const SourceDetection& detection : detections) {
    if (!picked(detection)) continue;
    // Skips a start that is negative when read as a signed 64-bit value, and any empty or reversed
    // range. For example, start 5 and end 5 gives no value.
    if (static_cast<std::int64_t>(detection.start) < 0 || detection.end <= detection.start) continue;
    const auto from = byte_of(detection.start);
    const auto to = byte_of(detection.end);
    if (!from || !to) continue;
    values.emplace_back(&detection, std::string(text.substr(*from, *to - *from)));
  }
  return values;
}

// The original values of the confirmed findings, and those of the people among them.
void add_confirmed(const Loaded& input, ResultView& view) {
  const auto confirmed = [](const SourceDetection& detection) { return detection.status == "confirmed"; };
  for (auto& [detection, value] : values_of(input.document.text, input.detections, confirmed)) {
    // The value goes into confirmed_people before it is moved into confirmed_originals, so this
    // order must stay.
    if (detection->pii_type == "PERSON") view.confirmed_people.push_back(value);
    view.confirmed_originals.push_back(std::move(value));
  }
}

// The surfaces of the PERSON findings an anonymization applies.
std::vector<std::string> applied_people(std::string_view text, const std::vector<SourceDetection>& selected) {
  // Only the applied (selected) detections are read, so a rejected or unselected PERSON is never
  // reported as applied.
  const auto person = [](const SourceDetection& detection) { return detection.pii_type == "PERSON"; };
  std::vector<std::string> people;
  for (auto& [detection, value] : values_of(text, selected, person)) people.push_back(std::move(value));
  return people;
}

// The detections the user rejected: the values there stay as written.
std::vector<SourceDetection> declined(const std::vector<SourceDetection>& detections) {
  // Copies are kept rather than pointers because ReplacementPlan takes them by value as a vector.
  std::vector<SourceDetection> rejected;
  for (const SourceDetection& detection : detections) {
    if (detection.status == "rejected") rejected.push_back(detection);
  }
  return rejected;
}

}  // namespace

AnonymizeAnswer AnonymizationService::anonymize(const std::string& document_id,
                                                const SelectionOptions& options) {
  // Passing true allows at most one re-run, for the places this run turns into findings.
  return anonymize_once(document_id, options, true);
}

AnonymizeAnswer AnonymizationService::anonymize_once(const std::string& document_id,
                                                     const SelectionOptions& options, bool mark_replaced_places) {
  auto loaded = load(documents_, document_id);
  if (auto* problem = std::get_if<ResultProblem>(&loaded)) return *problem;
  if (auto* problem = std::get_if<security::KeyProblem>(&loaded)) return *problem;
  Loaded& input = std::get<Loaded>(loaded);
  // The selection uses the caller's options. The stored record keeps these options for later
  // reads.
  const std::vector<SourceDetection> selected = select_detections(input.detections, options);
  const std::string& project_id = input.document.project_id;

  // Declared outside the locked block so that it can be used after the mutex is released.
  ResultView view;
  {
    // The lock covers everything from reading the mapping to saving it, so no other anonymization
    // can grow the same mapping in between and lose entries.
    std::lock_guard lock(mutex_);
    auto overrides = overrides_.list(project_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&overrides)) return *problem;
    auto mapping = store_.mapping(project_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
    // `grown` is this call's own copy, because mapping() returns a value. It is changed in place
    // and written back whole.
    ProjectMapping& grown = std::get<ProjectMapping>(mapping);

    const std::vector<LabelOverride>& labels = std::get<std::vector<LabelOverride>>(overrides);

    ResultRecord record;
    record.options = options;
    // Rejected detections take part in the plan and the fingerprint, so rejecting a finding
    // changes the fingerprint even when the selection stays the same.
    const std::vector<SourceDetection> rejected = declined(input.detections);
    const ReplacementPlan plan(input.document.text, selected, rejected);
    record.fingerprint = selection_fingerprint(input.document.text, plan);
    auto stored = store_.result(document_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&stored)) return *problem;
    auto& earlier = std::get<std::optional<AnonymizationStore::StoredRecord>>(stored);
    // Stays true on a fresh anonymization, so the grown mapping is always saved with its result.
    bool mapping_changed = true;
    // Reuse needs the same project, the same planned spans (the fingerprint) and a mapping that
    // still holds the earlier result's placeholders.
    if (earlier && earlier->project_id == project_id && earlier->record.fingerprint == record.fingerprint &&
        mapping_holds(grown, earlier->record.outcome)) {
      // The same places replaced as before: the same text, its placeholders
      // bound as they were, with today's labels.
      record.outcome = std::move(earlier->record.outcome);
      // Returns whether taking up the labels changed the mapping; this decides the kind of save
      // below.
      mapping_changed = take_up_labels(document_id, selected, labels, grown, record.outcome);
      recount_findings(selected, record.outcome);
      record.outcome.mapping = mapping_view(grown, record.outcome.replacements);
    } else {
      record.outcome = anonymize_text(document_id, input.document.text, plan, labels, grown);
    }
    // A mapping that holds the result's placeholders and did not change is
    // stored already; only the result is written again.
    const bool result_only = !mapping_changed && !record.outcome.replacements.empty();
    if (auto problem = result_only ? store_.save_result(project_id, document_id, record)
                                   : store_.save(project_id, grown, document_id, record)) {
      return *problem;
    }
    // Warnings start empty; only current_result adds one.
    view = ResultView{std::move(record.outcome), project_id, {}, record.options};
  }
  // Runs after the lock is released, because std::mutex is not recursive and the nested call locks
  // it again. The re-run only happens when the document source took at least one new place. It
  // then sees those places as detections and passes false, so there is no further recursion.
  if (mark_replaced_places && !view.outcome.repeated_places.empty() &&
      documents_.add_replaced_places(document_id, view.outcome.repeated_places) > 0) {
    return anonymize_once(document_id, options, false);
  }
  // Reached only by the call that does not re-run, so a document is marked once with the people
  // that call applied.
  documents_.mark_anonymized(document_id, applied_people(input.document.text, selected));
  add_confirmed(input, view);
  return view;
}

AnonymizeAnswer AnonymizationService::anonymized(const std::string& document_id) {
  auto loaded = load(documents_, document_id);
  if (auto* problem = std::get_if<ResultProblem>(&loaded)) return *problem;
  if (auto* problem = std::get_if<security::KeyProblem>(&loaded)) return *problem;
  Loaded& input = std::get<Loaded>(loaded);

  // The confirmed values are added only to a successful view; problems pass through unchanged.
  AnonymizeAnswer answer = current_result(document_id, input.document, input.detections);
  if (auto* view = std::get_if<ResultView>(&answer)) add_confirmed(input, *view);
  return answer;
}

AnonymizeAnswer AnonymizationService::current_result(const std::string& document_id,
                                              const SourceDocument& document,
                                              const std::vector<SourceDetection>& detections) {
  // Held for the whole read and any save of renewed labels, the same as for anonymize_once.
  std::lock_guard lock(mutex_);
  auto stored = store_.result(document_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&stored)) return *problem;
  auto& found = std::get<std::optional<AnonymizationStore::StoredRecord>>(stored);
  if (!found) return ResultProblem::NotAnonymized;
  ResultRecord& record = found->record;
  const std::string& project_id = found->project_id;

  // Selects with the options stored with the result, so a reader's current settings cannot make a
  // result look stale.
  const std::vector<SourceDetection> selected = select_detections(detections, record.options);
  const std::vector<SourceDetection> rejected = declined(detections);
  // Rebuilds the plan from today's detections. Any change in the replaced byte ranges, types or
  // OTHER labels, or in the text itself, gives a different fingerprint.
  if (selection_fingerprint(document.text, selected, rejected) != record.fingerprint) {
    return ResultProblem::Stale;
  }

  auto overrides = overrides_.list(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&overrides)) return *problem;
  // The shared copy avoids duplicating the mapping when no rename has to be taken up.
  auto mapping = store_.shared_mapping(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
  const ProjectMapping& current = *std::get<std::shared_ptr<const ProjectMapping>>(mapping);

  // A rename is taken up without anonymizing again: the placeholders keep
  // their values, only their labels change. Most reads find no rename, and
  // then neither the mapping nor the result is copied.
  const std::vector<LabelOverride>& labels = std::get<std::vector<LabelOverride>>(overrides);
  if (labels_current(selected, labels, current, record.outcome)) {
    record.outcome.mapping = mapping_view(current, record.outcome.replacements);
    return ResultView{std::move(record.outcome), project_id, {}, record.options};
  }
  // Copies of the mapping and the record are changed so that the stored ones stay usable if saving
  // fails.
  ProjectMapping renewed = current;
  ResultRecord renewed_record = record;
  take_up_labels(document_id, selected, labels, renewed, renewed_record.outcome);
  // A returned problem means nothing was stored. The earlier outcome is answered against the
  // unchanged mapping, with the convergence warning.
  if (store_.save(project_id, renewed, document_id, renewed_record)) {
    record.outcome.mapping = mapping_view(current, record.outcome.replacements);
    return ResultView{std::move(record.outcome), project_id, {kRenameConvergenceFailed},
                      record.options};
  }
  return ResultView{std::move(renewed_record.outcome), project_id, {}, record.options};
}

StoredResultAnswer AnonymizationService::stored_result(const std::string& document_id) {
  // Goes through anonymized, so staleness and label take-up apply to exports too. The confirmed
  // lists it adds are not part of StoredResult.
  AnonymizeAnswer answer = anonymized(document_id);
  if (auto* problem = std::get_if<ResultProblem>(&answer)) return *problem;
  if (auto* problem = std::get_if<security::KeyProblem>(&answer)) return *problem;
  ResultView& view = std::get<ResultView>(answer);
  return StoredResult{document_id, view.project_id, std::move(view.outcome.anonymized_text),
                      std::move(view.outcome.replacements)};
}

std::variant<ProjectMapping, security::KeyProblem> AnonymizationService::project_mapping(
    const std::string& project_id) {
  // Locked so that a read cannot interleave with a save of the same mapping.
  std::lock_guard lock(mutex_);
  return store_.mapping(project_id);
}

std::variant<std::shared_ptr<const ProjectMapping>, security::KeyProblem>
AnonymizationService::shared_project_mapping(const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return store_.shared_mapping(project_id);
}

std::int64_t AnonymizationService::mapping_entry_count(const std::string& project_id) {
  // Not locked; it reads only the stored count column.
  return store_.entry_count(project_id);
}

void AnonymizationService::forget_result(const std::string& document_id) {
  std::lock_guard lock(mutex_);
  store_.forget_result(document_id);
}

}  // namespace veskor::backend::anonymization
