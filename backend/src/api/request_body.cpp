#include "api/request_body.hpp"

#include "server/errors.hpp"

namespace veskor::backend::api {

std::optional<nlohmann::json> json_object_body(const httplib::Request& req,
                                               httplib::Response& res) {
  nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    send_error(res, 400, kErrorInvalidRequestBody, "The request body must be a JSON object.");
    return std::nullopt;
  }
  return body;
}

}  // namespace veskor::backend::api
