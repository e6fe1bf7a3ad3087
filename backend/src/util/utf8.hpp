#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskor::backend::util {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value (not a surrogate, at most
// U+10FFFF). Encoded by hand to stay free of locale-dependent conversions.
void append_utf8(std::string& out, char32_t code_point);

// The number of Unicode characters in valid UTF-8 text.
inline std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80) ++count;  // every byte but a continuation byte starts one
  }
  return count;
}

// Valid UTF-8 text without Unicode white space (the White_Space property) at
// either end.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace veskor::backend::util
