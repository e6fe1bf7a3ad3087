#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>

namespace veskor::backend::api {

// The request body parsed as a JSON object. For anything else (no body,
// text that is not JSON or not valid UTF-8, another JSON value) answers 400
// with INVALID_REQUEST_BODY and returns nothing.
std::optional<nlohmann::json> json_object_body(const httplib::Request& req, httplib::Response& res);

}  // namespace veskor::backend::api
