/*
 * Puts the project's original values back into text or an uploaded file. Each restore reads the
 * project's shared mapping, builds a RestoreTable from it, replaces the placeholders, and then
 * asks find_exact_match whether the input is exactly a reviewed document's current anonymized
 * result; if so, that document's own text is answered instead. A KeyProblem from the mapping or
 * from the match is returned unchanged. For a file, extraction runs first, and the chosen spans
 * (exact or scanned) feed restore_file_format, which can add warnings.
 */
#include "deanonymization/deanonymization_service.hpp"

#include "deanonymization/exact_restore.hpp"
#include "deanonymization/file_restore.hpp"
#include "extraction/extract.hpp"

namespace veskor::backend::deanonymization {
namespace {

// The answer built from replaced placeholders alone, so exact_restore stays false.
RestoredText answer_of(TextRestore restore) {
  return {std::move(restore.restored_text), restore.replacements_made, std::move(restore.unmatched_placeholders),
          false, std::move(restore.placeholder_spans)};
}

// The exact restore brings back the document's own text; the input's
// placeholders are still the ones the scan recognised in it.
RestoredText answer_of(ExactMatch& match, TextRestore& restore) {
  // The count is the document's replaced spans, and no placeholder is left unmatched because the
  // document's text came back whole.
  return {std::move(match.document_text), static_cast<std::int64_t>(match.spans.size()), {}, true,
          std::move(restore.placeholder_spans)};
}

}  // namespace

std::variant<RestoreTable, security::KeyProblem> DeanonymizationService::table(const std::string& project_id) {
  auto mapping = anonymization_.shared_project_mapping(project_id);
  // A key problem ends the call before any table is built.
  if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
  return RestoreTable(*std::get<std::shared_ptr<const anonymization::ProjectMapping>>(mapping));
}

std::variant<RestoredText, security::KeyProblem> DeanonymizationService::restore_text(const std::string& project_id,
                                                                                      std::string_view text) {
  auto mapping = anonymization_.shared_project_mapping(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
  const auto& entries = *std::get<std::shared_ptr<const anonymization::ProjectMapping>>(mapping);
  const RestoreTable table(entries);
  // The scan runs first: its spans give the placeholder counts that narrow which documents
  // find_exact_match reads.
  TextRestore restored = deanonymization::restore_text(text, table);
  auto exact = find_exact_match(project_id, text, entries, placeholder_counts(text, restored.spans), documents_,
                                anonymization_);
  if (auto* problem = std::get_if<security::KeyProblem>(&exact)) return *problem;
  // An exact match wins over the scanned restore, but the scan's placeholder spans are still
  // answered.
  if (auto& match = std::get<std::optional<ExactMatch>>(exact)) return answer_of(*match, restored);
  return answer_of(std::move(restored));
}

DeanonymizationService::FileAnswer DeanonymizationService::restore_file(const std::string& project_id,
                                                                        std::string_view bytes,
                                                                        std::string_view filename,
                                                                        std::string_view content_type) {
  // Extraction comes before the mapping is read, so an unreadable file answers its extraction
  // error even when the key is unavailable.
  extraction::ExtractionResult read = extraction::extract(bytes, filename, content_type);
  if (!read.ok()) return read.error();
  const extraction::ExtractedDocument& extracted = read.document();

  auto mapping = anonymization_.shared_project_mapping(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) return *problem;
  const auto& entries = *std::get<std::shared_ptr<const anonymization::ProjectMapping>>(mapping);
  const RestoreTable table(entries);
  TextRestore restored = deanonymization::restore_text(extracted.text, table);
  auto exact = find_exact_match(project_id, extracted.text, entries, placeholder_counts(extracted.text, restored.spans),
                                documents_, anonymization_);
  if (auto* problem = std::get_if<security::KeyProblem>(&exact)) return *problem;

  RestoredFileAnswer answer;
  answer.input_text = extracted.text;
  for (const extraction::ExtractionWarning& w : extracted.warnings) answer.warnings.push_back({w.code, w.message, w.params});

  // The input holds views into bytes, filename, the extracted document, the table's originals and
  // answer.text, all of which stay alive until restore_file_format returns.
  FileRestoreInput input;
  input.bytes = bytes;
  input.filename = filename;
  input.extracted = &extracted;
  auto& match = std::get<std::optional<ExactMatch>>(exact);
  if (match) {
    // The exact spans are offsets in the anonymized text, which equals the extracted text because
    // a match requires them to be equal.
    for (const ExactSpan& span : match->spans) input.spans.push_back({span.begin, span.end, span.original});
    answer.text = answer_of(*match, restored);
  } else {
    for (const RestoredSpan& span : restored.spans) input.spans.push_back({span.begin, span.end, *span.original});
    answer.text = answer_of(std::move(restored));
  }
  // This views answer.text, so answer must not be moved or changed before the format step has run.
  input.restored_text = answer.text.restored_text;
  // The format step's warnings are added after the extraction warnings.
  answer.download = restore_file_format(input, answer.warnings);
  return answer;
}

}  // namespace veskor::backend::deanonymization
