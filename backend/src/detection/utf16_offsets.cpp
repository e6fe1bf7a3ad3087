/*
 * is_valid_utf8 decodes each sequence and rejects bad lead or continuation bytes, truncated
 * sequences, overlong forms, surrogates and values past 0x10FFFF. Utf16Offsets::at keeps a cursor
 * made of a byte offset and a unit count and advances it from its last answer.
 */
#include "detection/utf16_offsets.hpp"

namespace veskor::backend::detection {

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, this is the smallest value that needs that many bytes; a 3-byte
    // form of a value below 0x800 is overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::size_t Utf16Offsets::at(std::size_t byte_offset) {
  // A query behind the cursor restarts the walk from the text's start.
  if (byte_offset < byte_) {
    byte_ = 0;
    units_ = 0;
  }
  // The walk stops at the text's end even if `byte_offset` lies beyond it.
  while (byte_ < byte_offset && byte_ < text_.size()) {
    const auto lead = static_cast<unsigned char>(text_[byte_]);
    if (lead < 0x80) {
      byte_ += 1;
    } else if (lead < 0xE0) {
      byte_ += 2;
    } else if (lead < 0xF0) {
      byte_ += 3;
    } else {
      byte_ += 4;
      ++units_;  // a character outside the basic plane takes a surrogate pair
    }
    ++units_;
  }
  return units_;
}

}  // namespace veskor::backend::detection
