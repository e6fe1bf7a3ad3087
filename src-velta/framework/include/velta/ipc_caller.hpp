#pragma once
// Who is calling the command channel. A call is served only when it comes
// from a page of one of the application's own windows, and the request's
// origin (its Origin header, or its Referer when a same-origin request carries
// none) is the origin of the page the window currently shows. Subframes of
// another origin and pages outside the application are refused before any
// work.
#include <optional>
#include <string>
#include <string_view>

namespace velta {

// "scheme://host[:port]" in lower case, or nothing for text without a host.
std::optional<std::string> origin_tuple(std::string_view url);

struct CallerCheck {
  bool known_window = false;              // the request belongs to one of our web views
  std::optional<std::string> page_url;    // that web view's current URL
  std::optional<std::string> origin;      // Origin header
  std::optional<std::string> referer;     // Referer header
  bool invoke_header = false;             // the channel's own request header
  std::string method;
};

// Empty when the call may proceed, else the reason it is refused.
std::optional<std::string> refuse_caller(const CallerCheck& check);

// "/plugin%3Aapp%7Cversion" -> "plugin:app|version"; empty on bad encoding.
std::optional<std::string> command_from_path(std::string_view path);

}  // namespace velta
