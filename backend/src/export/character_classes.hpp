#pragma once

#include <glib.h>

// Characters the search for values treats apart from letters and digits.
namespace veskor::backend::exporting {

// A symbol (mathematical, currency, modifier or other): kept as it is when
// text is folded for the search, so "™" does not become the letters "TM"
// and glue to the name it follows.
inline bool is_symbol(char32_t c) {
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_MATH_SYMBOL:
    case G_UNICODE_CURRENCY_SYMBOL:
    case G_UNICODE_MODIFIER_SYMBOL:
    case G_UNICODE_OTHER_SYMBOL: return true;
    default: return false;
  }
}

// White space, the no-break spaces included.
inline bool is_space(char32_t c) {
  return g_unichar_isspace(static_cast<gunichar>(c)) || c == 0x00A0 || c == 0x2007 || c == 0x202F;
}

}  // namespace veskor::backend::exporting
