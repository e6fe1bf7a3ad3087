#pragma once

#include <httplib.h>

#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorDetectionNotFound = "DETECTION_NOT_FOUND";
inline constexpr const char* kErrorInvalidDetection = "INVALID_DETECTION";

// GET /api/documents/{id}/detections: the document's Detection records in
//   text order.
// POST /api/documents/{id}/detections {start, end, text, pii_type,
//   custom_label?}: marks text by hand; answers the new record (201) with
//   status "confirmed" and source "manual". The range must lie in the
//   document text and `text` must be the text there (INVALID_DETECTION).
// PATCH /api/documents/{id}/detections/{detectionId} {status} or
//   {pii_type, custom_label?}: answers the changed record.
// POST /api/documents/{id}/detections/bulk-update {action,
//   confidence_threshold?}: `confirm_all`, `confirm_high_confidence` or
//   `reset_all`; answers {updated_count}.
// Unknown documents answer DOCUMENT_NOT_FOUND, unknown detections
// DETECTION_NOT_FOUND (404); sealed data that cannot be opened answers the
// storage-key errors (KEY_RECOVERY_REQUIRED while the key is missing; the
// server's exception handler answers them, see api/answers.hpp).
void register_detections_routes(httplib::Server& server, documents::DocumentStore& documents,
                                documents::DetectionStore& detections);

}  // namespace veskor::backend::api
