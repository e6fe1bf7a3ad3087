// The detection models this service needs on disk. Its detection runs on
// patterns compiled into the program and reads no model files, so there is
// nothing to list and nothing to download.
#include "api/models.hpp"

#include "server/errors.hpp"

namespace veskor::backend::api {

nlohmann::ordered_json models_status() {
  return {{"models", nlohmann::ordered_json::object()}, {"total_download_mb", 0}};
}

void register_models_routes(httplib::Server& server) {
  server.Get("/api/models/status", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, models_status());
  });
}

}  // namespace veskor::backend::api
