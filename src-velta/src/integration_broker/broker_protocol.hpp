// What the integration broker answers, apart from the HTTP server itself:
// the token check, the routing table, the JSON bodies and the strict reading
// of an open-document request. Pure functions, so tests and the fuzzer can
// drive them without a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskor {

inline constexpr const char* kIntegrationTokenHeader = "X-Veskor-Integration-Token";
// The largest open-document body read; one byte more is refused.
inline constexpr std::size_t kBrokerMaxBody = 65536;
inline constexpr std::size_t kMaxDocumentIdBytes = 128;

// A JSON string value for `text`, quotes included.
std::string json_string(std::string_view text);

// {"error":<message>}, compact.
std::string json_error_body(std::string_view message);

// {"app_version":<version>,"protocol":1}, compact, keys in this order.
std::string broker_info_body(std::string_view app_version);

// The request target up to, not including, its first "?".
std::string_view request_path(std::string_view target);

// True when a token is set and `presented` has its exact bytes. Lengths are
// compared first; equal lengths are compared over every byte without an
// early end, so the time taken does not depend on where they differ.
bool token_matches(const std::optional<std::string>& presented, const std::optional<std::string>& current);

// A request's declared body length ("Content-Length"): absent, a length
// (decimal digits only; a value too large for 64 bits counts as the largest
// one), or malformed (empty, a sign, anything but digits).
struct DeclaredLength {
  enum class Kind { Absent, Length, Malformed } kind = Kind::Absent;
  std::uint64_t length = 0;
};
DeclaredLength declared_body_length(const std::optional<std::string_view>& header);

enum class BrokerRoute { Info, OpenDocument, NotFound };

// Routing by exact method and path, byte for byte.
BrokerRoute route_broker_request(std::string_view method, std::string_view path);

// A status and, unless it is 204, a JSON body.
struct BrokerAnswer {
  int status = 204;
  std::string body;
};

// Reads an open-document body: a JSON object with exactly one string member
// "document_id" (other members ignored) or a JSON array of exactly one
// string, white space allowed around it and nothing after it. The id must be
// 1 to 128 bytes of UTF-8. Answers the id, or the 400 answer refusing it.
struct DecodedOpenDocument {
  std::optional<std::string> document_id;
  BrokerAnswer refusal;
};
DecodedOpenDocument decode_open_document_request(std::string_view body);

}  // namespace veskor
