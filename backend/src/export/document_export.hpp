#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "anonymization/anonymization_service.hpp"
#include "documents/document_store.hpp"
#include "export/exporter.hpp"

namespace veskor::backend::exporting {

// Why a stored document is not exported in a format before anything is made:
// the format is not one of the document's type, or its text came from text
// recognition, which only the plain-text export can carry.
enum class ExportRefusal { FormatUnavailable, OcrTextOnly };

// Whether a document of `mime_type`, read with `extraction_method`, may be
// exported in `format`; nothing when it may.
std::optional<ExportRefusal> export_refusal(ExportFormat format, std::string_view mime_type,
                                            std::string_view extraction_method);

// A made and checked export of a stored document.
struct DocumentExport {
  ExportedFile file;
  ExportQuality quality;
  // The stored result carries the warning that a label rename did not settle.
  bool rename_not_applied = false;
};

// A refused export, with the document's MIME type for the answer.
struct ExportRefused {
  ExportRefusal reason;
  std::string mime_type;
};

// What export_stored_document answers: the export, or why none was made.
// ResultProblem::DocumentNotFound also stands for an unknown document.
using DocumentExportOutcome =
    std::variant<DocumentExport, ExportRefused, anonymization::ResultProblem, security::KeyProblem,
                 ExportFailure>;

// Makes the export of the document's stored anonymized result in `format`
// and checks it by reading it back. Formats that rewrite the original file
// get the document's text and original bytes. Throws documents::SealingError
// when those cannot be opened.
DocumentExportOutcome export_stored_document(documents::DocumentStore& documents,
                                             anonymization::AnonymizationService& anonymization,
                                             const std::string& document_id, ExportFormat format);

}  // namespace veskor::backend::exporting
