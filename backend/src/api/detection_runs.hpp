#pragma once

#include <httplib.h>

#include "detection_runs/document_runs.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorDetectionRunActive = "DETECTION_RUN_ACTIVE";
inline constexpr const char* kErrorDetectionRunNotFound = "DETECTION_RUN_NOT_FOUND";
inline constexpr const char* kErrorDetectionRunGone = "DETECTION_RUN_GONE";
inline constexpr const char* kErrorDocumentPurged = "DOCUMENT_PURGED";

// POST /api/documents/{id}/detect[?force=true]: starts a detection run and
//   answers its events as text/event-stream. 409 DETECTION_RUN_ACTIVE (with
//   context `run_id`) while another run of the document is active, unless
//   `force` is "true", which cancels that run first. 404 DOCUMENT_NOT_FOUND,
//   410 DOCUMENT_PURGED, key problems as everywhere.
// GET /api/documents/{id}/detect/stream?run_id=R&after=N: the events of run
//   R after sequence N. 404 DETECTION_RUN_NOT_FOUND for a run never known
//   here, 410 DETECTION_RUN_GONE for one no longer held (cancelled,
//   forgotten, its events after N dropped, or finished with nothing after N).
// POST /api/documents/{id}/detect/cancel {run_id}: cancels the run; answers
//   {run_id, cancelled} (false when it had already ended), 404 when unknown.
void register_detection_runs_routes(httplib::Server& server, detection_runs::DocumentRuns& runs);

}  // namespace veskor::backend::api
