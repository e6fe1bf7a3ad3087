#include "anonymization/utf16_text.hpp"

namespace veskor::backend::anonymization {
namespace {

// Bytes of the character at `lead` and the UTF-16 units it takes.
struct CharSize {
  std::size_t bytes;
  std::size_t units;
};

CharSize size_of(unsigned char lead) {
  if (lead < 0x80) return {1, 1};
  if (lead < 0xE0) return {2, 1};
  if (lead < 0xF0) return {3, 1};
  return {4, 2};  // outside the basic plane: a surrogate pair
}

}  // namespace

std::size_t Utf16ToBytes::byte_at(std::size_t unit, Round round) {
  if (unit < unit_) {
    byte_ = 0;
    unit_ = 0;
  }
  while (byte_ < text_.size()) {
    const CharSize size = size_of(static_cast<unsigned char>(text_[byte_]));
    if (unit_ + size.units > unit) {
      // `unit` is here or inside this character.
      if (unit_ == unit || round == Round::Down) return byte_;
      return byte_ + size.bytes <= text_.size() ? byte_ + size.bytes : text_.size();
    }
    unit_ += size.units;
    byte_ += size.bytes;
  }
  if (byte_ > text_.size()) byte_ = text_.size();
  return byte_;
}

std::size_t Utf16ToBytes::length_of(std::string_view text) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const CharSize size = size_of(static_cast<unsigned char>(text[i]));
    units += size.units;
    i += size.bytes;
  }
  return units;
}

}  // namespace veskor::backend::anonymization
