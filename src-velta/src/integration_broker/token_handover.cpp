/*
 * Sends the integration token, or its withdrawal, to the backend as one JSON POST through libcurl.
 * The port and launch identity come from the `ManagedOrigin` snapshot and the API token from
 * `BackendToken`; both must be registered before a hand-over is tried. Each request builds its own
 * easy handle and header list, each owned by a unique pointer with the matching libcurl cleanup. A
 * non-2xx answer is reported with its status and reason phrase.
 */
#include "integration_broker/token_handover.hpp"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>

#include "integration_broker/broker_protocol.hpp"
#include "lib/app_state.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {
namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The answer body is accepted and thrown away. Returning the full size keeps libcurl from treating
// the write as failed.
std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

const char* reason_phrase(long status) {
  static const std::map<long, const char*> phrases = {
      {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
      {204, "No Content"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
      {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {408, "Request Timeout"}, {409, "Conflict"},
      {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
      {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"}, {418, "I'm a teapot"}, {421, "Misdirected Request"},
      {422, "Unprocessable Entity"}, {423, "Locked"}, {424, "Failed Dependency"}, {426, "Upgrade Required"},
      {428, "Precondition Required"}, {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
      {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"}, {507, "Insufficient Storage"}, {511, "Network Authentication Required"},
  };
  // A status absent from the table, such as 0, answers the fixed unknown text.
  auto it = phrases.find(status);
  return it == phrases.end() ? "<unknown status code>" : it->second;
}

}  // namespace

std::string token_handover_body(const std::optional<std::string>& token) {
  // The token goes through json_string, and no token sends a literal null.
  return std::string("{\"token\":") + (token ? json_string(*token) : "null") + "}";
}

std::string status_with_reason(long status) { return std::to_string(status) + " " + reason_phrase(status); }

std::optional<std::string> post_integration_token(std::uint16_t port, const std::string& api_token,
                                                  const std::string& launch_identity,
                                                  const std::optional<std::string>& token) {
  static std::once_flag curl_ready;
  // libcurl's global set-up runs once per process, before the first easy handle, even when several
  // threads post at the same time.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::string("the HTTP client could not be created");
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  for (const std::string& line : {"X-Veskor-Token: " + api_token, "X-Veskor-Launch-Id: " + launch_identity,
                                  std::string("Content-Type: application/json")}) {
    // curl_slist_append answers the list head, so only the first result is adopted by the owner
    // and later appends extend that same list. A null return leaves the entries already appended
    // owned and freed.
    curl_slist* list = curl_slist_append(headers.get(), line.c_str());
    if (list == nullptr) return std::string("the HTTP client could not be created");
    if (!headers) headers.reset(list);
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/integration/token";
  const std::string body = token_handover_body(token);
  CURL* c = curl.get();
  // An empty proxy disables every proxy, also those named by the environment.
  const bool configured = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 5000L) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discard_body) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  if (!configured) return std::string("the HTTP client could not be configured");
  if (curl_easy_perform(c) != CURLE_OK)
    return std::string("The backend could not be reached to update the integration token.");
  long status = 0;
  // If the response code cannot be read, status stays 0 and is reported as a rejection with "0
  // <unknown status code>".
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 200 && status <= 299) return std::nullopt;
  return "The backend rejected the integration token update (" + status_with_reason(status) + ").";
}

std::optional<std::string> send_integration_token(velta::AppHandle& app, const std::optional<std::string>& token) {
  std::optional<ManagedOriginValue> origin;
  if (auto managed = app.try_state<ManagedOrigin>()) origin = managed_origin_snapshot(*managed);
  auto api_token = app.try_state<BackendToken>();
  // Either missing piece answers the same text, and no request is made.
  if (!origin || !api_token) return std::string("The backend endpoint is not available yet.");
  return post_integration_token(origin->port, api_token->value, origin->launch_identity, token);
}

}  // namespace veskor
