#pragma once

#include <httplib.h>

#include "anonymization/anonymization_service.hpp"
#include "documents/document_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorUnsupportedExportFormat = "UNSUPPORTED_EXPORT_FORMAT";
inline constexpr const char* kErrorExportFormatUnavailable = "EXPORT_FORMAT_UNAVAILABLE";
inline constexpr const char* kErrorOcrExportUnsupported = "OCR_EXPORT_UNSUPPORTED";
inline constexpr const char* kErrorRedactionVerificationFailed = "REDACTION_VERIFICATION_FAILED";

// Both make the export of the document's stored anonymized result in the
// format of the query's `format` and check it by reading it back.
// GET /api/documents/{id}/export-quality?format=<format>:
//   {requires_confirmation, status, warning_codes, unresolved_surfaces}.
// GET /api/documents/{id}/export?format=<format>&confirm_unverified=true|false:
//   the file, with the headers X-Veskor-Quality-Status, X-Veskor-Warning-Codes
//   (JSON list), X-Veskor-Layout-Adjusted, X-Veskor-Redacted-Scan,
//   X-Veskor-Rename-Not-Applied ("1" or "0") and X-Veskor-Attachments-Replaced
//   (a count). An unverified file is answered only with confirm_unverified
//   true, else REDACTION_VERIFICATION_FAILED (409).
// Refusals: UNSUPPORTED_EXPORT_FORMAT (400, unknown word),
// EXPORT_FORMAT_UNAVAILABLE (400, not a format of this document's type),
// OCR_EXPORT_UNSUPPORTED (422, text from recognition, only txt),
// DOCUMENT_NOT_FOUND and ANONYMIZATION_NOT_FOUND (404), ANONYMIZATION_STALE
// (409), EXPORT_FAILED (422, the original could not be rewritten) and the
// storage-key errors.
void register_export_routes(httplib::Server& server, documents::DocumentStore& documents,
                            anonymization::AnonymizationService& anonymization);

}  // namespace veskor::backend::api
