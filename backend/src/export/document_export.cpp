/*
 * Decides whether a stored document may be exported in a format, then builds that export from the
 * stored anonymized result. It looks up the record, refuses early by format and extraction method,
 * fetches the anonymized result and copies it into an ExportSource. It then writes the file and
 * checks it by reading it back. Each failure along the way comes back as one alternative of the
 * outcome variant; of the writer's exceptions, only ExportFailure is turned into such a value.
 */
#include "export/document_export.hpp"

#include <algorithm>

namespace veskor::backend::exporting {
namespace {

// The formats made from the anonymized text alone; every other one rewrites
// the original file (a PDF only a PDF: other documents are set anew).
bool made_from_text(ExportFormat format, std::string_view mime_type) {
  // A PDF is made from text only when the source is not itself a PDF. For example,
  // "application/pdf; charset=x" starts with the prefix and so rewrites the original, while a DOCX
  // source is set anew.
  if (format == ExportFormat::Pdf) return mime_type.rfind("application/pdf", 0) != 0;
  // Docx, Odt, Xlsx, Rtf and Eml answer false here and so receive the original file.
  return format == ExportFormat::Txt || format == ExportFormat::Csv;
}

}  // namespace

std::optional<ExportRefusal> export_refusal(ExportFormat format, std::string_view mime_type,
                                            std::string_view extraction_method) {
  // Availability is checked first, so an unavailable format is refused as such even for recognized
  // text.
  if (!format_available(format, mime_type)) return ExportRefusal::FormatUnavailable;
  // Any method containing "ocr" refuses every format but Txt; a missing method, read as "" below,
  // never matches.
  if (format != ExportFormat::Txt && extraction_method.find("ocr") != std::string_view::npos) {
    return ExportRefusal::OcrTextOnly;
  }
  return std::nullopt;
}

DocumentExportOutcome export_stored_document(documents::DocumentStore& documents,
                                             anonymization::AnonymizationService& anonymization,
                                             const std::string& document_id, ExportFormat format) {
  const auto record = documents.find(document_id);
  if (!record) return anonymization::ResultProblem::DocumentNotFound;
  if (auto refusal = export_refusal(format, record->mime_type, record->extraction_method.value_or(""))) {
    return ExportRefused{*refusal, record->mime_type};
  }

  const auto answer = anonymization.anonymized(document_id);
  // Result and key problems pass through unchanged; the remaining case is read as a ResultView.
  if (const auto* problem = std::get_if<anonymization::ResultProblem>(&answer)) return *problem;
  if (const auto* problem = std::get_if<security::KeyProblem>(&answer)) return *problem;
  const auto& view = std::get<anonymization::ResultView>(answer);

  ExportSource source;
  source.filename = record->filename;
  source.mime_type = record->mime_type;
  source.anonymized_text = view.outcome.anonymized_text;
  for (const auto& r : view.outcome.replacements) {
    source.replacements.push_back({r.original_text, r.placeholder, r.start, r.end, r.pii_type});
  }
  source.confirmed_originals = view.confirmed_originals;
  source.confirmed_people = view.confirmed_people;
  // These are locals because ExportSource holds string_views, which must stay alive through
  // export_document and check_export below; for text-made formats they stay empty.
  std::string text;
  std::string original;
  if (!made_from_text(format, record->mime_type)) {
    text = documents.text(document_id).value_or("");
    original = documents.original_bytes(document_id).value_or("");
  }
  source.document_text = text;
  source.original_bytes = original;

  DocumentExport made;
  // Only ExportFailure is caught here; exceptions from reading the store above reach the caller.
  try {
    made.file = export_document(source, format);
  } catch (const ExportFailure& failure) {
    return failure;
  }
  made.quality = check_export(source, format, made.file);
  // pages_read is dropped only after check_export, whose read_back may reuse the PDF page texts.
  made.file.pages_read.reset();  // read; only the file goes on
  // Set when the stored result's warnings include the rename-convergence warning.
  made.rename_not_applied = std::find(view.warnings.begin(), view.warnings.end(),
                                      anonymization::kRenameConvergenceFailed) != view.warnings.end();
  return made;
}

}  // namespace veskor::backend::exporting
