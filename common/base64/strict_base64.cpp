#include "base64/strict_base64.hpp"

#include <sodium.h>

#include "base64/canonical_base64.hpp"

namespace veskor {

std::optional<std::vector<std::uint8_t>> decode_strict_base64(std::string_view text) {
  if (text.empty()) return std::vector<std::uint8_t>();
  // The decoder alone is not strict: it reads every byte from 0x80 up as "/".
  if (!is_canonical_base64(text)) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  std::size_t length = 0;
  // No characters to ignore and no end pointer: the whole text must decode.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace veskor
