/*
 * Checks that a request on the command channel comes from the page its window shows, and reads the
 * command name from the request path. Addresses are reduced to an origin string of scheme, host
 * and port. The page and the request's Origin or Referer can then be compared as plain strings.
 */
#include "velta/ipc_caller.hpp"

#include <cctype>

namespace velta {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

}  // namespace

std::optional<std::string> origin_tuple(std::string_view url) {
  auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string scheme = lower(url.substr(0, colon));
  for (char c : scheme)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return std::nullopt;
  std::string_view rest = url.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // never in an origin
  std::string_view host = authority;
  int port = -1;
  // The port follows the last ':' unless that ':' is inside an IPv6 literal.
  auto last_colon = authority.rfind(':');
  auto bracket = authority.rfind(']');
  if (last_colon != std::string_view::npos && (bracket == std::string_view::npos || last_colon > bracket)) {
    host = authority.substr(0, last_colon);
    std::string_view digits = authority.substr(last_colon + 1);
    if (!digits.empty()) {
      // More than five digits is rejected before accumulating, so the port cannot overflow int.
      if (digits.size() > 5) return std::nullopt;
      port = 0;
      for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        port = port * 10 + (c - '0');
      }
      if (port > 65535) return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  if (port == default_port(scheme)) port = -1;
  std::string out = scheme + "://" + lower(host);
  if (port >= 0) out += ":" + std::to_string(port);
  return out;
}

// Returns the reason for refusal, or nothing to accept the call. The Origin header is preferred,
// and the Referer is read only when Origin is absent. So an unparsable Origin refuses the call
// even when the Referer is good.
std::optional<std::string> refuse_caller(const CallerCheck& check) {
  if (check.method != "POST") return "the command channel accepts POST requests only";
  if (!check.known_window) return "the command channel serves the application's own windows only";
  if (!check.invoke_header) return "the request is not a command of the application's pages";
  if (!check.page_url) return "the calling page has no address";
  auto page = origin_tuple(*check.page_url);
  if (!page) return "the calling page has no origin";
  std::optional<std::string> caller;
  if (check.origin) {
    caller = origin_tuple(*check.origin);
  } else if (check.referer) {
    caller = origin_tuple(*check.referer);
  }
  if (!caller) return "the request does not say where it comes from";
  if (*caller != *page) return "the request does not come from the page of its window";
  return std::nullopt;
}

// The path after its leading "/" is percent-decoded into the command name. A raw "/", "?" or "#"
// rejects it. So do an empty name and any control character after decoding, as in "/a%0Ab".
std::optional<std::string> command_from_path(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  path.remove_prefix(1);
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '%') {
      if (i + 2 >= path.size()) return std::nullopt;
      int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(char(hi * 16 + lo));
      i += 2;
    } else if (c == '/' || c == '?' || c == '#') {
      return std::nullopt;
    } else {
      out.push_back(c);
    }
  }
  if (out.empty()) return std::nullopt;
  for (unsigned char c : out)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return out;
}

}  // namespace velta
