#include "api/readiness.hpp"

#include "server/errors.hpp"

namespace veskor::backend::api {

void register_readiness_routes(httplib::Server& server) {
  // Nothing in this service loads lazily: once it accepts connections it can serve.
  server.Get("/api/readiness", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, {{"status", "ok"}});
  });
}

}  // namespace veskor::backend::api
