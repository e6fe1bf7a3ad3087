#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace veskor::backend::api {

// The request body parsed as a JSON object. For anything else (no body,
// text that is not JSON or not valid UTF-8, another JSON value) answers 400
// with INVALID_REQUEST_BODY and returns nothing.
std::optional<nlohmann::json> json_object_body(const httplib::Request& req, httplib::Response& res);

// The project a request names in `project_id`, else "default". For a value
// that is no project id answers 400 with INVALID_REQUEST_BODY and returns nothing.
std::optional<std::string> project_of(const nlohmann::json& body, httplib::Response& res);

}  // namespace veskor::backend::api
