#pragma once

#include <httplib.h>

#include <string>

#include "batches/batch_store.hpp"
#include "processing_log/processing_log.hpp"
#include "documents/document_store.hpp"
#include "extraction/extracted_document.hpp"
#include "projects/project_store.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::api {

// POST /api/documents/paste {text, filename?, project_id?}: stores pasted
//   text (named "pasted-text.txt" without a filename); answers the Document
//   record (201).
// POST /api/documents/sample {lang, project_id?}: stores the fictional
//   sample letter ("de" or "en"); answers the Document record (201).
// POST /api/documents/upload, multipart with `file`, `project_id`
//   (default "default") and `batch_item_id` when the file belongs to a batch:
//   extracts the text and stores the document; answers the Document record
//   (201) and marks the named batch item "uploaded" with the document's id.
//   An item that does not exist, or whose batch is of another project, is
//   refused with BATCH_ITEM_NOT_FOUND (404) before anything is read. Refusals: UNSUPPORTED_FILE_TYPE (415),
//   DOCUMENT_TOO_LARGE and DOCUMENT_TEXT_TOO_LONG (413, with context where
//   the limit is known), PASSWORD_PROTECTED, SCANNED_DOCUMENT and
//   EXTRACTION_FAILED (422). Nothing is stored when any of them answers.
// Every intake also answers KEY_RECOVERY_REQUIRED (409) while the storage
//   key is missing, PROJECT_NOT_FOUND (404) and ENCRYPTION_FAILED (500).
// GET /api/documents/{id}: the Document record.
// DELETE /api/documents/{id}: {id, deleted: true}.
// POST /api/documents/{id}/purge {purge_mapping?}: drops the text, the
//   original and the detections; answers {id, status: "purged"}.
// Unknown documents answer DOCUMENT_NOT_FOUND (404).
// `batches` may be null (no batch items are then known).
void register_documents_routes(httplib::Server& server, documents::DocumentStore& documents,
                               projects::ProjectStore& projects, security::StorageKeyService& keys,
                               processing_log::ProcessingLog& log,
                               batches::BatchStore* batches = nullptr);

inline constexpr const char* kErrorBatchItemNotFound = "BATCH_ITEM_NOT_FOUND";

// The answer for a file the text extraction could not read: 415 for an
// unsupported type, 413 for a file or text over the limits, else 422.
void send_extraction_error(httplib::Response& res, const extraction::ExtractionError& error);

}  // namespace veskor::backend::api
