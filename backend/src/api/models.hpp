#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace veskor::backend::api {

// The models status: one entry per model file the detection reads (none:
// the detection is built into the program), and the MB still to download.
nlohmann::ordered_json models_status();

// GET /api/models/status: models_status().
void register_models_routes(httplib::Server& server);

}  // namespace veskor::backend::api
