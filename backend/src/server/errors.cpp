#include "server/errors.hpp"

namespace veskor::backend {

nlohmann::ordered_json error_record(const std::string& error_code, const std::string& detail,
                                    nlohmann::ordered_json context) {
  return {{"detail", detail}, {"error_code", error_code}, {"context", std::move(context)}};
}

void send_error(httplib::Response& res, int status, const std::string& error_code,
                const std::string& detail, nlohmann::ordered_json context) {
  send_json(res, status, error_record(error_code, detail, std::move(context)));
}

void send_json(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
  res.status = status;
  // Request paths and header values can end up in a body; never let bad UTF-8 throw.
  res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  "application/json");
}

}  // namespace veskor::backend
