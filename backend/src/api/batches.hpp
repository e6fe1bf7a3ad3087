#pragma once

#include <httplib.h>

#include "batches/batch_service.hpp"
#include "projects/project_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorBatchNotFound = "BATCH_NOT_FOUND";
inline constexpr const char* kErrorBatchPreflightFailed = "BATCH_PREFLIGHT_FAILED";

// GET /api/batches?project_id=&status=: {batches: [Batch]}, newest first.
// POST /api/batches {project_id, items: [{filename, size_bytes}]}: a new
//   running batch with its items queued in the order sent (201). Refused
//   with BATCH_PREFLIGHT_FAILED (413 for a file over the upload limit, 507
//   when the data directory's file system lacks the room), with
//   KEY_RECOVERY_REQUIRED (409) when stored data cannot be opened, and with
//   PROJECT_NOT_FOUND (404).
// GET /api/batches/{id}: the Batch.
// PATCH /api/batches/{id} {status}: "running", "completed" or "cancelled".
// DELETE /api/batches/{id}: {id, deleted: true}; the documents stay.
// PATCH /api/batches/{id}/items/{itemId} {status, error_code?}: the Batch.
// Unknown batches answer BATCH_NOT_FOUND, unknown items BATCH_ITEM_NOT_FOUND (404).
void register_batch_routes(httplib::Server& server, projects::ProjectStore& projects,
                           batches::BatchService& batches);

}  // namespace veskor::backend::api
