/*
 * Converts between byte offsets of UTF-8 text and UTF-16 code-unit offsets by judging each
 * character from its lead byte: one unit for characters of up to three bytes, two for four-byte
 * ones. Utf16Offsets and Utf16ToBytes each keep a cursor of a byte and a unit offset that moves
 * forward from the last query and goes back to zero when an earlier offset is asked for.
 * utf16_slice uses one Utf16ToBytes for both ends, start first, so the end lookup continues from
 * the start.
 */
#include "util/utf16.hpp"

namespace veskor::backend::util {
namespace {

// Bytes of the character whose first byte is `lead`, and the UTF-16 units it takes.
struct CharSize {
  std::size_t bytes;
  std::size_t units;
};

CharSize size_of(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte < 0x80) return {1, 1};
  if (byte < 0xE0) return {2, 1};
  if (byte < 0xF0) return {3, 1};
  return {4, 2};  // outside the basic plane: a surrogate pair
}

}  // namespace

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    // Example: "😀 a" is 4 + 1 + 1 bytes and gives 2 + 1 + 1 = 4 units.
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::size_t Utf16Offsets::at(std::size_t byte_offset) {
  if (byte_offset < byte_) {
    byte_ = 0;
    units_ = 0;
  }
  while (byte_ < byte_offset && byte_ < text_.size()) {
    const CharSize size = size_of(text_[byte_]);
    byte_ += size.bytes;
    units_ += size.units;
  }
  return units_;
}

void Utf16ToBytes::seek(std::size_t unit) {
  if (unit < unit_) {
    byte_ = 0;
    unit_ = 0;
  }
  while (byte_ < text_.size()) {
    const CharSize size = size_of(text_[byte_]);
    // Example: in "😀a", unit 1 stops the walk at byte 0 with unit_ 0, since the emoji spans units
    // 0 and 1; unit_ then differs from `unit`.
    if (unit_ + size.units > unit) return;  // `unit` is here or inside this character
    unit_ += size.units;
    byte_ += size.bytes;
  }
  if (byte_ > text_.size()) byte_ = text_.size();
}

std::size_t Utf16ToBytes::byte_at(std::size_t unit, Round round) {
  seek(unit);
  if (byte_ >= text_.size() || unit_ == unit || round == Round::Down) return byte_;
  // Round::Up from inside a surrogate pair: in "😀a", unit 1 gives byte 4, past the emoji.
  const std::size_t past = byte_ + size_of(text_[byte_]).bytes;
  return past <= text_.size() ? past : text_.size();
}

std::optional<std::size_t> Utf16ToBytes::exact_byte_at(std::size_t unit) {
  seek(unit);
  if (unit_ != unit) return std::nullopt;
  return byte_;
}

std::optional<std::string> utf16_slice(std::string_view text, std::int64_t start, std::int64_t end) {
  if (start < 0 || end <= start) return std::nullopt;
  Utf16ToBytes bytes(text);
  const auto from = bytes.exact_byte_at(static_cast<std::size_t>(start));
  if (!from) return std::nullopt;
  // `end` is above `start`, so this lookup walks on from where the first one stopped.
  const auto to = bytes.exact_byte_at(static_cast<std::size_t>(end));
  if (!to) return std::nullopt;
  return std::string(text.substr(*from, *to - *from));
}

}  // namespace veskor::backend::util
