#include "api/models.hpp"

#include "engine_check/engines.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {

nlohmann::ordered_json models_status() {
  nlohmann::ordered_json models = nlohmann::ordered_json::object();
  for (const engine_check::EngineSlot& slot : engine_check::builtin_engines()) {
    // Every engine name is served by the compiled-in pattern engine: nothing
    // to download, nothing of size on disk.
    models[slot.name] = {{"downloaded", true}, {"model_type", "pattern"}, {"size_mb", 0}};
  }
  return {{"models", std::move(models)}, {"total_download_mb", 0}};
}

void register_models_routes(httplib::Server& server) {
  server.Get("/api/models/status", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, models_status());
  });
}

}  // namespace veskor::backend::api
