#pragma once

// Which framework commands ("plugin:...") a page may call: grants per
// command, each tied to the windows it covers and to where the page must be
// (the embedded origin, or a remote URL matching a pattern). A matching deny
// entry always wins over a grant.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velta/url.hpp"
#include "velta/url_pattern.hpp"

namespace velta {

// A glob on a window label: "*" matches any run of characters (also none),
// "?" exactly one character, everything else itself. Character classes
// ("[...]") are not supported and fail to compile.
class WindowPattern {
 public:
  static std::optional<WindowPattern> compile(std::string_view pattern);
  bool matches(std::string_view label) const;
  const std::string& text() const { return pattern_; }

 private:
  explicit WindowPattern(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_;
};

struct CommandGrant {
  // The execution context: a page on the embedded origin when remote_url is
  // null, else a remote page whose URL matches remote_url.
  std::shared_ptr<const UrlPattern> remote_url;
  std::vector<WindowPattern> windows;

  static CommandGrant local(std::vector<WindowPattern> windows);
  static CommandGrant remote(std::shared_ptr<const UrlPattern> url, std::vector<WindowPattern> windows);

  bool applies(std::string_view window_label, bool page_is_local, const Url* page_url) const;
};

class CapabilityTable {
 public:
  void allow(std::string command, CommandGrant grant);
  void deny(std::string command, CommandGrant grant);

  // True when a grant of the command covers the calling window and page and
  // no deny entry does. page_url is the remote page's parsed URL; a remote
  // page without one matches no remote grant.
  bool allows(std::string_view command, std::string_view window_label, bool page_is_local, const Url* page_url) const;
  // The same for a page URL given as text, parsed first.
  bool allows(std::string_view command, std::string_view window_label, bool page_is_local,
              std::string_view page_url) const;

 private:
  using Grants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
  static bool any_applies(const Grants& grants, std::string_view command, std::string_view window_label,
                          bool page_is_local, const Url* page_url);
  Grants allowed_;
  Grants denied_;
};

}  // namespace velta
