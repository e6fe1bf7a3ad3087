/*
 * Builds the form two surfaces are compared in and the entity key made from it, using GLib for
 * UTF-8 validation, character stepping and lower-casing.
 */
#include "anonymization/surface.hpp"

#include <glib.h>

#include "surfaces/js_space.hpp"

namespace veskor::backend::anonymization {

using surfaces::is_js_space;

namespace {

// Valid UTF-8 is lowered by GLib's Unicode rules and the copy GLib returns is released with
// g_free; invalid text only has its ASCII letters lowered.
std::string lower_case(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    std::string ascii = text;
    for (char& c : ascii) c = g_ascii_tolower(c);
    return ascii;
  }
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

}  // namespace

std::string normalize_surface(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  const bool valid = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  // A space is written only before the next non-space character once text exists, so leading and
  // trailing runs vanish: "  Ana \t Lee " gives "ana lee".
  bool pending_space = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    bool space = false;
    if (valid) {
      const char* here = text.data() + i;
      space = is_js_space(g_utf8_get_char(here));
      length = static_cast<std::size_t>(g_utf8_next_char(here) - here);
    } else {
      // Invalid UTF-8 is stepped byte by byte, and only ASCII white space counts as space.
      space = g_ascii_isspace(text[i]);
    }
    if (space) {
      pending_space = !joined.empty();
    } else {
      if (pending_space) joined.push_back(' ');
      pending_space = false;
      joined.append(text.substr(i, length));
    }
    i += length;
  }
  return lower_case(joined);
}

std::string entity_key(std::string_view pii_type, std::string_view surface) {
  std::string key(pii_type);
  key.push_back('|');
  key += normalize_surface(surface);
  return key;
}

}  // namespace veskor::backend::anonymization
