#pragma once

// URL patterns after the WHATWG URL Pattern standard, for patterns built from
// literal text and "*" wildcards: the constructor-string parser, the
// component defaults and canonicalisation, and matching against a parsed URL.
// Named groups (":id"), regular-expression groups ("(\\d+)") and modifiers
// ("?", "+", "*" after a group) are refused with an error instead of being
// read in some other way.

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "velta/url.hpp"

namespace velta {

class UrlPatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The component pattern strings of a pattern; an unset one was not named.
struct UrlPatternInit {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash;
};

// Reads a constructor string such as "https://example.com/*" into its
// components, as the standard's constructor-string parser does.
// Throws UrlPatternError.
UrlPatternInit parse_url_pattern_constructor_string(std::string_view input);

class UrlPattern {
 public:
  // Compiles the components; those not named become "*". Throws UrlPatternError.
  static UrlPattern create(const UrlPatternInit& init);
  // A constructor string without base URL, so it must name its protocol.
  // Throws UrlPatternError.
  static UrlPattern parse(std::string_view constructor_string);

  // True when every component of the URL matches its component pattern.
  bool matches(const Url& url) const;

 private:
  // A component pattern: literal pieces and wildcards, matched against the
  // whole component text.
  struct Piece {
    bool wildcard = false;
    std::string literal;
  };
  using Component = std::vector<Piece>;
  enum { protocol, username, password, hostname, port, pathname, search, hash, count };

  static bool component_matches(const Component& pattern, std::string_view text);

  std::array<Component, count> components_;
  friend class UrlPatternCompiler;
};

// The pattern of the pages that the application's capability admits as
// remote: "http://127.0.0.1:*/*", compiled; or the parser's error.
struct RemoteUrlPattern {
  std::shared_ptr<const UrlPattern> pattern;  // null on error
  std::string text;                           // its own copy of the pattern text
  std::string error;                          // set when pattern is null
  explicit operator bool() const { return pattern != nullptr; }
};

RemoteUrlPattern parse_remote_url_pattern();

}  // namespace velta
