/*
 * Classifies a code point as JavaScript white space or a line terminator with one switch over a
 * fixed set.
 */
#include "surfaces/js_space.hpp"

namespace veskor::backend::surfaces {

// clang-format off
bool is_js_space(char32_t c) {
  switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x00A0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      // U+2000 through U+200A match as one range instead of eleven cases.
      return c >= 0x2000 && c <= 0x200A;
  }
}
// clang-format on

}  // namespace veskor::backend::surfaces
