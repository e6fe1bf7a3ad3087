// Canonical standard base64, checked byte by byte against the alphabet.
#include "base64/canonical_base64.hpp"

#include <array>

namespace veskor {

namespace {

// The value of each alphabet character, -1 for every other byte.
constexpr std::array<signed char, 256> kValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return values;
}();

int value_of(char c) { return kValues[static_cast<unsigned char>(c)]; }

}  // namespace

bool is_canonical_base64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  if (text.empty()) return true;
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = text.size() - padding;
  for (std::size_t i = 0; i < symbols; ++i)
    if (value_of(text[i]) < 0) return false;
  // The last symbol before padding carries 4 (one "=") or 2 (two) unused bits.
  if (padding == 1) return (value_of(text[symbols - 1]) & 0x03) == 0;
  if (padding == 2) return (value_of(text[symbols - 1]) & 0x0F) == 0;
  return true;
}

}  // namespace veskor
