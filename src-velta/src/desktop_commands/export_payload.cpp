/*
 * Decodes strict base64 in two passes: the first checks the length, the padding, every symbol and
 * the unused trailing bits without allocating, then the decoded size is bounded by the limit and
 * one buffer of exactly that size is filled group by group.
 */
#include "desktop_commands/export_payload.hpp"

#include <array>

namespace veskor {

namespace {

constexpr std::uint8_t kInvalid = 0xFF;

// Built at compile time; every byte outside the alphabet, "=" included, maps to kInvalid.
constexpr std::array<std::uint8_t, 256> decoding_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = std::uint8_t(i);
  return table;
}

constexpr auto kTable = decoding_table();

std::uint8_t value_of(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace

std::variant<std::vector<std::uint8_t>, PayloadError> decode_export_payload(std::string_view text,
                                                                           std::uint64_t limit) {
  if (text.size() % 4 != 0) return PayloadError::NotBase64;
  std::size_t pad = 0;
  // A non-empty text is at least four characters long here, so text.size() - 2 is in range.
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = text.size() - pad;
  // An "=" before the padding is not in the table, so padding is accepted only at the end.
  for (std::size_t i = 0; i < symbols; ++i)
    if (value_of(text[i]) == kInvalid) return PayloadError::NotBase64;
  // The bits of the last symbol that carry no data must be zero.
  if (pad == 1 && (value_of(text[symbols - 1]) & 0x03) != 0) return PayloadError::NotBase64;
  if (pad == 2 && (value_of(text[symbols - 1]) & 0x0F) != 0) return PayloadError::NotBase64;

  // For example "QUJDRA==" is 8 characters with pad 2, so 8 / 4 * 3 - 2 = 4 bytes.
  const std::uint64_t size = text.size() / 4 * 3 - pad;
  if (size > limit) return PayloadError::TooLarge;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t out = 0;
  std::uint32_t group = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    group = (group << 6) | value_of(text[i]);
    if (i % 4 == 3) {
      bytes[out++] = std::uint8_t(group >> 16);
      bytes[out++] = std::uint8_t(group >> 8);
      bytes[out++] = std::uint8_t(group);
      group = 0;
    }
  }
  // The last group holds 18 bits (pad 1), giving two bytes from shifts 10 and 2, or 12 bits (pad
  // 2), giving one byte from shift 4.
  if (pad == 1) {
    bytes[out++] = std::uint8_t(group >> 10);
    bytes[out++] = std::uint8_t(group >> 2);
  } else if (pad == 2) {
    bytes[out++] = std::uint8_t(group >> 4);
  }
  return bytes;
}

}  // namespace veskor
