/*
 * Reads the code points on either side of a byte offset in UTF-8 text and tells whether a found
 * span is glued to its neighbours. Missing or invalid characters read as 0, which counts as a
 * boundary.
 */
#include "surfaces/surface_edges.hpp"

#include <glib.h>

namespace veskor::backend::surfaces {
namespace {

bool is_mark(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK: return true;
    default: return false;
  }
}

// A letter, or a combining mark, which belongs to the letter it follows.
bool is_letter(gunichar c) { return g_unichar_isalpha(c) || is_mark(c); }

bool is_lead_byte(std::string_view text, std::size_t offset) {
  return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

char32_t valid_or_none(gunichar c) {
  // g_utf8_get_char_validated reports invalid input as (gunichar)-1 and incomplete input as -2;
  // both become 0.
  return c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) ? 0 : static_cast<char32_t>(c);
}

}  // namespace

bool glued(char32_t edge, char32_t neighbour) {
  if (edge == 0 || neighbour == 0) return false;
  if (is_letter(edge)) return is_letter(neighbour);
  // A digit at the edge is held by any letter or digit beside it, a letter only by a letter or
  // mark: a span "Anna" in "Anna2" stands apart, a span "2" does not.
  if (g_unichar_isalnum(edge)) return g_unichar_isalnum(neighbour) || is_mark(neighbour);
  return false;
}

char32_t char_before(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset > text.size()) return 0;
  std::size_t start = offset - 1;
  while (start > 0 && offset - start < 4 && !is_lead_byte(text, start)) --start;
  const gunichar c = g_utf8_get_char_validated(text.data() + start, static_cast<gssize>(offset - start));
  return valid_or_none(c);
}

char32_t char_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return 0;
  return valid_or_none(g_utf8_get_char_validated(text.data() + offset, static_cast<gssize>(text.size() - offset)));
}

bool stands_apart(std::string_view text, std::size_t begin, std::size_t end) {
  return !glued(char_at(text, begin), char_before(text, begin)) && !glued(char_before(text, end), char_at(text, end));
}

}  // namespace veskor::backend::surfaces
