#include "documents/utf16_text.hpp"

namespace veskor::backend::documents {
namespace {

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// The byte offset of UTF-16 offset `units`, or nothing when it lies inside a
// surrogate pair or beyond the text.
std::optional<std::size_t> byte_offset(std::string_view text, std::int64_t units) {
  std::size_t byte = 0;
  std::int64_t unit = 0;
  while (unit < units) {
    if (byte >= text.size()) return std::nullopt;
    const std::size_t length = sequence_length(static_cast<unsigned char>(text[byte]));
    unit += length == 4 ? 2 : 1;
    byte += length;
  }
  if (unit != units || byte > text.size()) return std::nullopt;
  return byte;
}

}  // namespace

std::int64_t utf16_length(std::string_view text) {
  std::int64_t units = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

std::optional<std::string> utf16_slice(std::string_view text, std::int64_t start,
                                       std::int64_t end) {
  if (start < 0 || end <= start) return std::nullopt;
  const auto from = byte_offset(text, start);
  if (!from) return std::nullopt;
  const auto to = byte_offset(text.substr(*from), end - start);
  if (!to) return std::nullopt;
  return std::string(text.substr(*from, *to));
}

}  // namespace veskor::backend::documents
