/*
 * Checks a Host header by splitting it into a name and an optional port, and accepts it only for
 * the bound host or localhost on the bound port. Bracketed IPv6 literals are split at the closing
 * bracket and other names at the last colon. A colon with nothing after it is refused, and names
 * are compared without regard to ASCII case.
 */
#include "server/host_header.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace veskor::backend {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// An IPv6 address such as ::1 is kept as [::1], so it compares equal to the bracketed name a
// header carries.
HostHeaderPolicy::HostHeaderPolicy(std::string bound_host, std::uint16_t port)
    : bound_host_(bound_host.find(':') != std::string::npos ? "[" + bound_host + "]"
                                                            : std::move(bound_host)),
      port_(port) {}

bool HostHeaderPolicy::allows(std::string_view header) const {
  std::string_view name;
  std::string_view port_text;
  if (header.starts_with('[')) {
    const auto close = header.find(']');
    if (close == std::string_view::npos) return false;
    name = header.substr(0, close + 1);
    std::string_view rest = header.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return false;
      port_text = rest.substr(1);
      if (port_text.empty()) return false;
    }
  } else {
    // Without a colon, rfind gives npos and substr keeps the whole header as the name.
    const auto colon = header.rfind(':');
    name = header.substr(0, colon);
    if (colon != std::string_view::npos) {
      port_text = header.substr(colon + 1);
      if (port_text.empty()) return false;
    }
  }

  if (!iequals(name, bound_host_) && !iequals(name, "localhost")) return false;

  // Example: "localhost" with no port passes only when the service is bound to port 80.
  if (port_text.empty()) return port_ == 80;  // a browser leaves out the default port
  unsigned port = 0;
  const char* end = port_text.data() + port_text.size();
  auto [ptr, ec] = std::from_chars(port_text.data(), end, port);
  // from_chars takes no sign and the end check refuses trailing text, so "8080x" fails while
  // "08080" reads as 8080.
  return ec == std::errc{} && ptr == end && port == port_;
}

}  // namespace veskor::backend
