#include "util/utf8.hpp"

#include <glib.h>

namespace veskor::backend::util {
namespace {

// White_Space code points of the Unicode character database.
// clang-format off
bool is_unicode_whitespace(gunichar c) {
  switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}
// clang-format on

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && is_unicode_whitespace(g_utf8_get_char(begin))) {
    begin = g_utf8_next_char(begin);
  }
  while (begin < end) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (last == nullptr || !is_unicode_whitespace(g_utf8_get_char(last))) break;
    end = last;
  }
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace veskor::backend::util
