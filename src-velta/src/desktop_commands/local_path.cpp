/*
 * Turns a dialog's answer into a local path: a plain path is taken as is, and a URL only when it
 * parses as a file URL with a hierarchical path and an empty host, whose path is then
 * percent-decoded.
 */
#include "desktop_commands/local_path.hpp"

#include "velta/url.hpp"

namespace veskor {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" not followed by two hex digits is copied literally, as is a "%" in the last two
    // positions.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // The decoded value may be any byte.
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> local_path(const velta::DialogPath& entry) {
  if (entry.kind == velta::DialogPath::Kind::Path) return std::filesystem::path(entry.value);
  auto url = velta::Url::parse(entry.value);
  if (!url || url->scheme() != "file" || url->has_opaque_path()) return std::nullopt;
  // The standard's parser already turns the host "localhost" of a file URL
  // into the empty host.
  if (!url->hostname().empty()) return std::nullopt;
  return std::filesystem::path(percent_decode(url->pathname()));
}

}  // namespace veskor
