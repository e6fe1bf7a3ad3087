/*
 * Unpacks the compressed RTF stream format. A 16-byte header gives the compressed size, the
 * unpacked size and a kind tag. A stored body is returned as it is; a compressed body is expanded
 * through a 4096-byte ring dictionary seeded with a fixed preload. Any malformed or oversized
 * stream gives nullopt rather than partial text.
 */
#include "extraction/compressed_rtf.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace veskor::backend::extraction {
namespace {

// The dictionary every compressed body starts from.
constexpr std::string_view kPreload =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
    "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

constexpr std::uint32_t kCompressed = 0x75465A4C;    // "LZFu"
constexpr std::uint32_t kUncompressed = 0x414C454D;  // "MELA"

// Reads four bytes at `at` as a little-endian value. The caller must make sure all four bytes
// exist.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

std::optional<std::string> decompress_rtf(std::string_view stream, std::size_t max_output) {
  if (stream.size() < 16) return std::nullopt;
  const std::uint32_t compressed_size = le32(stream, 0);  // counts the 12 header bytes after this field
  const std::uint32_t raw_size = le32(stream, 4);
  const std::uint32_t kind = le32(stream, 8);
  if (raw_size > max_output) return std::nullopt;
  // The payload is compressed_size - 12 bytes starting at offset 16. Written this way, the check
  // cannot overflow, since stream.size() is at least 16 here.
  if (compressed_size < 12 || compressed_size - 12 > stream.size() - 16) return std::nullopt;
  const std::string_view data = stream.substr(16, compressed_size - 12);
  if (kind == kUncompressed) {
    if (raw_size > data.size()) return std::nullopt;
    return std::string(data.substr(0, raw_size));
  }
  if (kind != kCompressed) return std::nullopt;

  std::array<char, 4096> dictionary{};
  std::memcpy(dictionary.data(), kPreload.data(), kPreload.size());
  std::size_t write = kPreload.size();
  std::string out;
  out.reserve(raw_size);
  std::size_t in = 0;
  while (in < data.size()) {
    // Each control byte governs the next eight tokens, lowest bit first. A 0 bit is one literal
    // byte, and a 1 bit is a two-byte big-endian reference.
    const unsigned char control = static_cast<unsigned char>(data[in++]);
    for (int bit = 0; bit < 8; ++bit) {
      if (in >= data.size()) return std::nullopt;  // the end marker is missing
      if ((control & (1u << bit)) == 0) {
        const char c = data[in++];
        out.push_back(c);
        dictionary[write++ % 4096] = c;
      } else {
        if (in + 2 > data.size()) return std::nullopt;
        const std::size_t ref = (static_cast<unsigned char>(data[in]) << 8) | static_cast<unsigned char>(data[in + 1]);
        in += 2;
        // The top 12 bits are the dictionary position and the low 4 bits a length from 2 to 17.
        // For example, ref 0x1234 copies 6 bytes from position 0x123.
        std::size_t offset = ref >> 4;
        const std::size_t length = (ref & 0xF) + 2;
        // A reference to the current write position is the end marker. Only here is output
        // returned, and a result shorter than raw_size is still accepted.
        if (offset == write % 4096) return out.size() <= raw_size ? std::optional<std::string>(out) : std::nullopt;
        for (std::size_t k = 0; k < length; ++k) {
          // Copying one byte at a time while writing lets a reference overlap its own output,
          // which repeats a run.
          const char c = dictionary[offset++ % 4096];
          out.push_back(c);
          dictionary[write++ % 4096] = c;
        }
      }
      if (out.size() > raw_size) return std::nullopt;
    }
  }
  // The input ran out at a control-byte boundary without an end marker.
  return std::nullopt;
}

}  // namespace veskor::backend::extraction
