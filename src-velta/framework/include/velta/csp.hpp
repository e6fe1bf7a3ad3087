#pragma once
// The Content-Security-Policy header of pages served from the embedded assets:
// the configured policy text with the page's hash sources added.
#include <span>
#include <string>
#include <string_view>

namespace velta {

enum class CspHashKind { Script, Style };

// One hash source such as "'sha256-…'", and the directive it belongs to.
struct CspHashSource {
  CspHashKind kind = CspHashKind::Script;
  std::string_view source;
  bool operator==(const CspHashSource&) const = default;
};

// Reads policy as directives (split at ";", each trimmed; the first word is
// the directive's name, the following words its sources) and adds the hashes:
// script hashes go to script-src after its existing sources, preceded by
// 'self' when the directive does not hold it yet; style hashes go to
// style-src the same way. A directive that is missing but receives hashes is
// appended. Directives are written back in their order, joined by "; ".
std::string build_csp_header(std::string_view policy, std::span<const CspHashSource> hashes);

}  // namespace velta
