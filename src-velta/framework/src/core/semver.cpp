/*
 * Parses text of the form major.minor.patch, with an optional "-" pre-release part and an optional
 * "+" build part, into a SemVer, and returns nothing if any piece is malformed. The build part is
 * cut off first and the pre-release part second, so a hyphen inside build text never starts a
 * pre-release. What remains must hold exactly three dot-separated numbers.
 */
#include <charconv>

#include "velta/context.hpp"

namespace velta {

namespace {

bool parse_number(std::string_view text, unsigned& out) {
  // A number with a leading zero, such as "07", is refused, while "0" alone is accepted.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    auto part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty identifier fails, so "a..b", a leading dot and a trailing dot are all refused.
    if (part.empty()) return false;
    for (char c : part)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(v.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  // The first hyphen starts the pre-release, and later hyphens belong to it. For "1.2.3-rc-1+b.5",
  // build is "b.5", pre is "rc-1" and the core is "1.2.3".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(v.pre)) return std::nullopt;
    text = text.substr(0, dash);
  }
  auto first = text.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  auto second = text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  if (!parse_number(text.substr(0, first), v.major) ||
      !parse_number(text.substr(first + 1, second - first - 1), v.minor) ||
      !parse_number(text.substr(second + 1), v.patch))
    return std::nullopt;
  return v;
}

}  // namespace velta
