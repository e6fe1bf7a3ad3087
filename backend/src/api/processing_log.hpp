#pragma once

// The processing-log endpoints and the recorder that fills the log.

#include <httplib.h>

#include "processing_log/processing_log.hpp"
#include "projects/project_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorInvalidLogFilter = "INVALID_LOG_FILTER";

// GET /api/processing-log?project_id&operation&date_from&date_to&limit&offset:
//   {entries (newest first), total}; date_from inclusive, date_to exclusive,
//   zone-less times read as UTC; limit 1..500 (50 unless told).
// GET /api/processing-log/verify: {status, first_broken_seq}.
// GET /api/processing-log/export?<filters>&format=csv|pdf&lang=en|de: the
//   matching entries as a file; records log_exported.
// Also installs the recorder of API operations (see operation_recorder.hpp).
void register_processing_log_routes(httplib::Server& server, processing_log::ProcessingLog& log,
                                    projects::ProjectStore& projects);

}  // namespace veskor::backend::api
