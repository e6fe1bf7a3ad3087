#pragma once

#include <glib.h>

#include <cstddef>
#include <string_view>

// Reading a text that may hold bytes that are no UTF-8 one character at a
// time, as g_utf8_get_char_validated reads it, with the common cases (ASCII,
// two-byte characters, bytes that begin no character) answered without a call.
namespace veskor::backend::exporting {

// A character of a text: `valid` false where the bytes at its place are no
// valid UTF-8 character (then `c` is the byte, `length` 1).
struct Utf8Character {
  char32_t c = 0;
  std::size_t length = 1;
  bool valid = true;
};

inline Utf8Character utf8_character_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  // A continuation byte, or the start of an overlong form.
  if (lead < 0xC2) return {lead, 1, false};
  if (lead < 0xE0) {
    if (at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      return {static_cast<char32_t>((lead & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F)), 2, true};
    }
    return {lead, 1, false};
  }
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {lead, 1, false};
  return {c, static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - (text.data() + at)), true};
}

}  // namespace veskor::backend::exporting
