#include "export/pdf/font_program_names.hpp"

#include <cstdint>
#include <optional>

#include "export/text_decoding.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr std::uint32_t kMaxFontsInCollection = 16;

std::uint32_t be(std::string_view s, std::size_t at, std::size_t bytes) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

bool fits(std::string_view s, std::size_t at, std::size_t bytes) { return at <= s.size() && bytes <= s.size() - at; }

// A CFF INDEX at `at`: appends its items to `out` a line each; answers
// where it ends, or nothing when it runs past the data.
std::optional<std::size_t> cff_index(std::string_view cff, std::size_t at, std::string* out) {
  if (!fits(cff, at, 2)) return std::nullopt;
  const std::uint32_t count = be(cff, at, 2);
  if (count == 0) return at + 2;
  if (!fits(cff, at + 2, 1)) return std::nullopt;
  const std::size_t size = static_cast<unsigned char>(cff[at + 2]);
  if (size < 1 || size > 4) return std::nullopt;
  const std::size_t offsets = at + 3;
  if (!fits(cff, offsets, (count + 1) * size)) return std::nullopt;
  const std::size_t data = offsets + (count + 1) * size - 1;  // offsets count from 1
  const std::uint32_t end = be(cff, offsets + count * size, size);
  if (!fits(cff, data, end)) return std::nullopt;
  for (std::uint32_t i = 0; out && i < count; ++i) {
    const std::uint32_t from = be(cff, offsets + i * size, size), to = be(cff, offsets + (i + 1) * size, size);
    if (from <= to && to <= end) *out += std::string(cff.substr(data + from, to - from)) + '\n';
  }
  return data + end;
}

// The font names and strings of a CFF font; false when it is no CFF.
bool cff_names(std::string_view cff, std::string& out) {
  if (cff.size() < 4 || cff[0] != 1) return false;
  std::optional<std::size_t> at = cff_index(cff, static_cast<unsigned char>(cff[2]), &out);  // names
  if (at) at = cff_index(cff, *at, nullptr);                                                 // top dictionaries
  if (at) at = cff_index(cff, *at, &out);                                                    // strings
  return at.has_value();
}

// The records of a TrueType or OpenType name table, and the strings of a
// CFF table, of the font whose table directory starts at `at`.
bool sfnt_names(std::string_view font, std::size_t at, std::string& out) {
  if (!fits(font, at, 12)) return false;
  const std::uint32_t tables = be(font, at + 4, 2);
  if (!fits(font, at + 12, tables * 16)) return false;
  for (std::uint32_t t = 0; t < tables; ++t) {
    const std::size_t record = at + 12 + t * 16;
    const std::string_view tag = font.substr(record, 4);
    const std::uint32_t offset = be(font, record + 8, 4), length = be(font, record + 12, 4);
    if (!fits(font, offset, length)) continue;
    const std::string_view table = font.substr(offset, length);
    if (tag == "CFF ") {
      cff_names(table, out);
    } else if (tag == "name" && table.size() >= 6) {
      const std::uint32_t count = be(table, 2, 2), strings = be(table, 4, 2);
      for (std::uint32_t i = 0; i < count && fits(table, 6 + i * 12, 12); ++i) {
        const std::size_t r = 6 + i * 12;
        const std::uint32_t platform = be(table, r, 2), len = be(table, r + 8, 2), off = be(table, r + 10, 2);
        if (!fits(table, strings + off, len)) continue;
        const std::string_view text = table.substr(strings + off, len);
        out += platform == 0 || platform == 3 ? utf16_to_utf8(text, Utf16Order::BigEndian) : std::string(text);
        out += '\n';
      }
    }
  }
  return true;
}

}  // namespace

std::string font_program_names(std::string_view program) {
  std::string out;
  const std::string_view start = program.substr(0, 4);
  if (start == "ttcf" && fits(program, 8, 4)) {
    const std::uint32_t fonts = be(program, 8, 4);
    for (std::uint32_t i = 0; i < fonts && i < kMaxFontsInCollection && fits(program, 12 + i * 4, 4); ++i) {
      sfnt_names(program, be(program, 12 + i * 4, 4), out);
    }
    return out;
  }
  if ((start == std::string_view("\0\1\0\0", 4) || start == "true" || start == "OTTO") && sfnt_names(program, 0, out)) return out;
  if (cff_names(program, out)) return out;
  // Type 1: the clear text before the encrypted part (past a PFB segment header).
  const std::size_t eexec = program.find("eexec");
  if (program.substr(0, 2) == "%!" || (program.size() > 6 && static_cast<unsigned char>(program[0]) == 0x80)) {
    return std::string(program.substr(0, eexec));
  }
  return std::string(program);
}

}  // namespace veskor::backend::exporting
