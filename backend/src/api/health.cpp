/*
 * Registers the health route, which answers 200 with {"status": "ok"} while the server runs.
 */
#include "api/health.hpp"

#include "server/errors.hpp"

namespace veskor::backend::api {

void register_health_routes(httplib::Server& server) {
  server.Get("/api/health", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, {{"status", "ok"}});
  });
}

}  // namespace veskor::backend::api
