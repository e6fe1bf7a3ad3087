#include "api/security.hpp"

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

void send_key_problem(httplib::Response& res, security::KeyProblem problem) {
  using security::KeyProblem;
  switch (problem) {
    case KeyProblem::CredentialStoreUnavailable:
      send_error(res, 503, kErrorCredentialStoreUnavailable,
                 "The system credential store could not be reached; nothing was changed.");
      return;
    case KeyProblem::KeyRecoveryRequired:
      send_error(res, 409, kErrorKeyRecoveryRequired,
                 "The stored data was encrypted with a key that is not available. Restore the key "
                 "backup first.");
      return;
    case KeyProblem::InvalidKey:
      send_error(res, 400, kErrorInvalidEncryptionKey, "The text is not an encryption key.");
      return;
    case KeyProblem::KeyMismatch:
      send_error(res, 409, kErrorKeyMismatch,
                 "This key does not match the data already stored on this machine.");
      return;
    case KeyProblem::Unreadable:
      send_error(res, 500, kErrorEncryptionFailed, "Stored data could not be decrypted.");
      return;
  }
}

void register_security_routes(httplib::Server& server, security::StorageKeyService& keys) {
  server.Get("/api/security/status", [&keys](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, status_record(keys.status()));
  });

  server.Get("/api/security/key", [&keys](const httplib::Request&, httplib::Response& res) {
    auto exported = keys.export_key();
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
    if (key == body->end() || !key->is_string()) {
      send_key_problem(res, security::KeyProblem::InvalidKey);
      return;
    }
    if (auto problem = keys.import_key(key->get<std::string>())) {
      send_key_problem(res, *problem);
      return;
    }
    send_json(res, 200, status_record(keys.status()));
  });
}

}  // namespace veskor::backend::api
