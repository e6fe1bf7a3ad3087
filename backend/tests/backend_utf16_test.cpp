/*
 * Tests the UTF-8 helpers that work in UTF-16 positions: a validity check, a UTF-16 length,
 * slicing by unit range, and two cursor types that map byte offsets to unit counts and back. Each
 * cursor is built over one string and then asked many times. The tests ask forwards and backwards
 * to show that a cursor's answer does not depend on the order of the questions. Cases are tables
 * run in a loop, with each case's label or number streamed into its failure message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::util {
namespace {

// "a", "ü" (2 bytes, 1 unit), "€" (3 bytes, 1 unit), an emoji (4 bytes, 2 units), "b".
const std::string kMixed = "a\u00fc\u20ac\U0001F600b";

// Each label names the rule its bytes break; the valid cases include the empty string and the
// largest allowed code point.
TEST(Utf16, ValidUtf8IsToldFromMalformedBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"empty", "", true},
      {"mixed widths", kMixed, true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"lone continuation byte", "a\x80", false},
      {"cut-off sequence", "\xE2\x82", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte form", "\xE0\x80\xAF", false},
      {"encoded surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"invalid lead byte", "\xF8\x88\x80\x80\x80", false},
      {"continuation replaced by ASCII", "\xC3(", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
}

TEST(Utf16, LengthCountsSurrogatePairsAsTwoUnits) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  // kMixed counts 1 + 1 + 1 + 2 + 1 = 6 units, the emoji counting as a surrogate pair.
  EXPECT_EQ(utf16_length(kMixed), 6u);
}

TEST(Utf16, ByteOffsetsBecomeUnitsInAnyOrder) {
  Utf16Offsets offsets(kMixed);
  // Byte offsets of each character boundary and the units before them.
  const std::vector<std::pair<std::size_t, std::size_t>> boundaries = {
      {0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}};
  // Traced: byte 6 comes after a, ü and € (1 + 2 + 3 bytes), which is 3 units; adding the 4-byte
  // emoji reaches byte 10 and 5 units; b ends at byte 11 and 6 units.
  for (const auto& [byte, unit] : boundaries) EXPECT_EQ(offsets.at(byte), unit) << "byte " << byte;
  // Asking backwards starts again from the beginning.
  for (auto it = boundaries.rbegin(); it != boundaries.rend(); ++it) {
    EXPECT_EQ(offsets.at(it->first), it->second) << "byte " << it->first << " (backwards)";
  }
}

TEST(Utf16, UnitsBecomeBytesRoundedOrExact) {
  struct Case {
    std::size_t unit;
    std::size_t down;
    std::size_t up;
    std::optional<std::size_t> exact;
  };
  // Unit 4 falls inside the emoji's pair: Down goes back to the emoji's first byte, 6, Up goes
  // forward to 10, and there is no exact byte. Units past 6 are clamped to the text's 11 bytes
  // when rounding but have no exact byte.
  const std::vector<Case> cases = {
      {0, 0, 0, 0},
      {2, 3, 3, 3},
      {3, 6, 6, 6},
      {4, 6, 10, std::nullopt},  // between the halves of the emoji's surrogate pair
      {5, 10, 10, 10},
      {6, 11, 11, 11},            // the end of the text
      {7, 11, 11, std::nullopt},  // beyond it
      {100, 11, 11, std::nullopt},
  };
  Utf16ToBytes down(kMixed);
  Utf16ToBytes up(kMixed);
  Utf16ToBytes exact(kMixed);
  for (const Case& c : cases) {
    EXPECT_EQ(down.byte_at(c.unit, Utf16ToBytes::Round::Down), c.down) << "unit " << c.unit;
    EXPECT_EQ(up.byte_at(c.unit, Utf16ToBytes::Round::Up), c.up) << "unit " << c.unit;
    EXPECT_EQ(exact.exact_byte_at(c.unit), c.exact) << "unit " << c.unit;
  }
  // One cursor asked backwards and across the cases gives the same answers.
  Utf16ToBytes mixed(kMixed);
  // A single cursor answering exact and rounded queries while walking from the end must not let
  // its last position skew the next answer.
  for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
    EXPECT_EQ(mixed.exact_byte_at(it->unit), it->exact) << "unit " << it->unit << " (backwards)";
    EXPECT_EQ(mixed.byte_at(it->unit, Utf16ToBytes::Round::Up), it->up) << "unit " << it->unit << " (backwards)";
  }
}

TEST(Utf16, UnitsOfACutOffCharacterStayWithinTheText) {
  // Text that was never checked: the last character lacks its continuation bytes.
  const std::string cut = "a\xF0\x9F";
  Utf16ToBytes bytes(cut);
  // Every unit from 2 on, whether rounded up, rounded down or exact, maps to the text's end and
  // never past it.
  EXPECT_EQ(bytes.byte_at(2, Utf16ToBytes::Round::Up), cut.size());
  EXPECT_EQ(bytes.byte_at(3, Utf16ToBytes::Round::Down), cut.size());
  EXPECT_EQ(bytes.exact_byte_at(3), cut.size());
}

TEST(Utf16, SlicesTakeUnitRangesAndRefuseBadOnes) {
  struct Case {
    const char* what;
    std::int64_t start;
    std::int64_t end;
    std::optional<std::string> slice;
  };
  const std::vector<Case> cases = {
      {"first character", 0, 1, "a"},
      {"two-byte and three-byte", 1, 3, "\u00fc\u20ac"},
      {"the emoji", 3, 5, "\U0001F600"},
      {"the whole text", 0, 6, kMixed},
      {"ends inside the pair", 3, 4, std::nullopt},
      {"starts inside the pair", 4, 6, std::nullopt},
      {"empty", 2, 2, std::nullopt},
      {"reversed", 3, 2, std::nullopt},
      {"negative start", -1, 2, std::nullopt},
      {"beyond the end", 5, 7, std::nullopt},
  };
  // Refused slices come back as nullopt: a bound inside the surrogate pair, an empty or reversed
  // range, a negative start, or an end beyond the 6 units.
  for (const Case& c : cases) EXPECT_EQ(utf16_slice(kMixed, c.start, c.end), c.slice) << c.what;
}

}  // namespace
}  // namespace veskor::backend::util
