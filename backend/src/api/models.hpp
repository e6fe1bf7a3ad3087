#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace veskor::backend::api {

// The models status: one entry per detection engine this service has, each
// present on this machine (the engines are built into the program).
nlohmann::ordered_json models_status();

// GET /api/models/status: models_status().
void register_models_routes(httplib::Server& server);

}  // namespace veskor::backend::api
