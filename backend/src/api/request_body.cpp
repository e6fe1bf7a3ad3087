/*
 * Body helpers shared by the route handlers. Each one sends 400 INVALID_REQUEST_BODY itself and
 * returns an empty optional, so callers only return when it is empty.
 */
#include "api/request_body.hpp"

#include "projects/project_store.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {

std::optional<nlohmann::json> json_object_body(const httplib::Request& req,
                                               httplib::Response& res) {
  // With exceptions off, malformed JSON yields a discarded value. Arrays, strings and numbers are
  // refused as well.
  nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    send_error(res, 400, kErrorInvalidRequestBody, "The request body must be a JSON object.");
    return std::nullopt;
  }
  return body;
}

std::optional<std::string> project_of(const nlohmann::json& body, httplib::Response& res) {
  const auto value = body.find("project_id");
  // An absent or null project_id means the default project; an empty or non-string one is refused.
  if (value == body.end() || value->is_null()) return std::string(projects::kDefaultProjectId);
  if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
    send_error(res, 400, kErrorInvalidRequestBody, "`project_id` must be a project id.");
    return std::nullopt;
  }
  return value->get<std::string>();
}

}  // namespace veskor::backend::api
