#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace veskor::backend {

// Error codes of the answers this module produces; the web interface maps a
// code to its own text and shows `detail` only where it has none.
inline constexpr const char* kErrorUnauthorized = "UNAUTHORIZED";
inline constexpr const char* kErrorHostNotAllowed = "HOST_NOT_ALLOWED";
inline constexpr const char* kErrorNotFound = "NOT_FOUND";
inline constexpr const char* kErrorInvalidPath = "INVALID_PATH";
inline constexpr const char* kErrorWebInterfaceMissing = "WEB_INTERFACE_MISSING";
inline constexpr const char* kErrorInternal = "INTERNAL_ERROR";
inline constexpr const char* kErrorHttp = "HTTP_ERROR";  // malformed requests and the like
inline constexpr const char* kErrorInvalidRequestBody = "INVALID_REQUEST_BODY";

// The error record every failed answer carries: {"detail","error_code","context"}.
nlohmann::ordered_json error_record(
    const std::string& error_code, const std::string& detail,
    nlohmann::ordered_json context = nlohmann::ordered_json::object());

void send_error(httplib::Response& res, int status, const std::string& error_code,
                const std::string& detail,
                nlohmann::ordered_json context = nlohmann::ordered_json::object());

// Sends a JSON body; object keys keep the order they were added in.
void send_json(httplib::Response& res, int status, const nlohmann::ordered_json& body);

}  // namespace veskor::backend
