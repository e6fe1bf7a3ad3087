#include "export/link_targets.hpp"

#include <glib.h>

#include <cctype>
#include <string_view>

namespace veskor::backend::exporting {
namespace {

std::string percent_encoded(std::string_view text, bool space_as_plus) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else if (c == ' ' && space_as_plus) {
      out += '+';
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::vector<SurfaceReplacement> with_url_forms(const std::vector<SurfaceReplacement>& surfaces) {
  std::vector<SurfaceReplacement> out = surfaces;
  for (const SurfaceReplacement& s : surfaces) {
    for (const bool plus : {false, true}) {
      std::string encoded = percent_encoded(s.surface, plus);
      if (encoded == s.surface) continue;
      out.push_back({std::move(encoded), percent_encoded(s.placeholder, plus)});
    }
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2])) {
      out.push_back(static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 + g_ascii_xdigit_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace veskor::backend::exporting
