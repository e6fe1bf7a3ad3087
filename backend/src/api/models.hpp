#pragma once

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "models/model_manifest.hpp"

namespace veskor::backend::api {

// The models status: one entry per model of the manifest (none without a
// manifest: the built-in detection reads no model files) with whether its
// file is in place, and the MB still to download.
nlohmann::ordered_json models_status(const std::vector<models::ModelEntry>& manifest,
                                     const std::filesystem::path& dir);

// GET /api/models/status: models_status().
// POST /api/models/download: fetches every missing model of the manifest and
//   answers a text/event-stream of `model_progress` {model_name,
//   downloaded_bytes, total_bytes, status, percentage, message},
//   `model_error` {model_name, message} and, at the end, `complete` {failed}.
//   A reader that goes away cancels the download in progress.
void register_models_routes(httplib::Server& server, const std::filesystem::path& data_dir);

}  // namespace veskor::backend::api
