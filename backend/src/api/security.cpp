/*
 * Routes over the storage key service: its status, exporting the key as base64 and importing a
 * backed-up key. Both key routes answer any KeyProblem through send_key_problem. A successful
 * import answers with the status read again afterwards, so it shows the new key.
 */
#include "api/security.hpp"

#include "api/answers.hpp"
#include "api/request_body.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

nlohmann::ordered_json status_record(const security::SecurityStatus& status) {
  return {{"has_key", status.has_key},
          {"key_recovery_needed", status.key_recovery_needed},
          {"credential_store_available", status.credential_store_available}};
}

}  // namespace

void register_security_routes(httplib::Server& server, security::StorageKeyService& keys) {
  server.Get("/api/security/status", [&keys](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, status_record(keys.status()));
  });

  server.Get("/api/security/key", [&keys](const httplib::Request&, httplib::Response& res) {
    auto exported = keys.export_key();
    // export_key yields either a KeyProblem or the key text.
    if (auto* problem = std::get_if<security::KeyProblem>(&exported)) {
      send_key_problem(res, *problem);
      return;
    }
    send_json(res, 200, {{"key_base64", std::get<std::string>(exported)}});
  });

  server.Post("/api/security/key", [&keys](const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req, res);
    if (!body) return;
    const auto key = body->find("key_base64");
    // A missing or non-string key_base64 is answered as an invalid key, not as a malformed request
    // body.
    if (key == body->end() || !key->is_string()) {
      send_key_problem(res, security::KeyProblem::InvalidKey);
      return;
    }
    // import_key returns a problem only on failure; empty means the key was taken.
    if (auto problem = keys.import_key(key->get<std::string>())) {
      send_key_problem(res, *problem);
      return;
    }
    send_json(res, 200, status_record(keys.status()));
  });
}

}  // namespace veskor::backend::api
