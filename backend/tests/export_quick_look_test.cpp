#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "export/character_classes.hpp"
#include "export/pattern_set.hpp"
#include "export/value_folding.hpp"

// The quick look of the search for values: the folded form of a text read
// in one pass, and all values' forms looked for in it at once. Its answers
// are held against the straightforward reading: one character at a time, one
// form at a time.
namespace veskor::backend::exporting {
namespace {

// The quick form one character at a time: each decoded (a byte that is no
// valid UTF-8 as Latin-1), folded on its own, and its bytes added without
// separators and with one space for a run of them.
std::string quick_form_char_by_char(std::string_view text, std::vector<std::uint32_t>& at) {
  std::string out;
  auto add = [&](std::string_view folded, std::size_t source) {
    for (std::size_t i = 0; i < folded.size(); ++i) {
      const std::string_view rest = folded.substr(i);
      if (rest[0] == '_' || rest[0] == '-' || rest[0] == '.') continue;
      if (rest.starts_with("\u2010") || rest.starts_with("\u2011")) {
        i += 2;
        continue;
      }
      if (rest[0] == ' ' && (out.empty() || out.back() == ' ')) continue;
      out.push_back(rest[0]);
      at.push_back(static_cast<std::uint32_t>(source));
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      add(g_ascii_isspace(text[i]) ? std::string(" ") : folded_character(byte), i);
      ++i;
      continue;
    }
    char32_t c = byte;
    std::size_t length = 1;
    const gunichar decoded = g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    if (decoded != static_cast<gunichar>(-1) && decoded != static_cast<gunichar>(-2)) {
      c = decoded;
      length = static_cast<std::size_t>(g_utf8_next_char(text.data() + i) - (text.data() + i));
    }
    if (c != 0x00AD) add(is_space(c) ? std::string(" ") : folded_character(c), i);
    i += length;
  }
  return out;
}

// Texts of pieces that fold in every way the quick form knows: letters of
// both cases, separators, every kind of white space, soft hyphens (also as a
// stray Latin-1 byte), the hyphens U+2010/U+2011, characters that fold to
// more than one (with a space or a point among them), symbols, zero bytes,
// bytes that are no UTF-8 and sequences cut short.
std::string random_text(std::mt19937& random) {
  static const std::vector<std::string> kPieces = {
      "a", "Z", "q", "7", " ", "   ", "\t", "\n", "\r", "\v", "\f", "_", "-", ".", "/", "\u00ad", "\xAD",
      "\u2010", "\u2011", "\u2012", "\u00a0", "\u2007", "\u202f", "\u3000", "\u2028", std::string(1, '\0'),
      "\xFF", "\xC3", "\xE2\x80", "\xE2\x80\x90", "\xF0\x9F", "\x80", "\u00a8", "\u2024", "\u2025", "\u00df",
      "\u1e9e", "\u0130", "\ufb01", "\u203e", "\u2474", "\u00bd", "\u2460", "\u2122", "\u00c9", "e\u0301", "\u00f6", "\xF6", "\uff21",
      "\u5c71", "\u0e2a", "\u03a3", "\u0416", "\U0001F600", "\uFFFC", "[PERSON_1]"};
  std::string text;
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(0, 40)(random);
  for (std::size_t i = 0; i < pieces; ++i) {
    text += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
  }
  return text;
}

TEST(QuickLook, QuickFormOfATextIsItsCharactersFoldedOneByOne) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_text(random);
    std::vector<std::uint32_t> at, expected_at;
    const std::string expected = quick_form_char_by_char(text, expected_at);
    EXPECT_EQ(text_quick_form(text, at), expected) << text;
    EXPECT_EQ(at, expected_at) << text;
  }
  // A value's quick form is the text's, without the space at its end.
  for (const std::string_view value : {"anna  zimt-schnecke ", "a.b_c", " \u2010x\u2011y"}) {
    std::vector<std::uint32_t> at;
    std::string text = text_quick_form(value, at);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(quick_form(value), text) << value;
  }
}

// Each form looked for on its own: where it begins, every place.
std::vector<std::size_t> places_one_by_one(std::string_view text, const std::vector<std::string>& patterns) {
  std::vector<std::size_t> places;
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;
    for (std::size_t p = text.find(pattern); p != std::string_view::npos; p = text.find(pattern, p + 1)) {
      places.push_back(p);
    }
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

// Few letters, so that strings overlap, one is inside another, one is
// another's prefix or suffix; a two-byte character among them.
TEST(QuickLook, AllFormsAtOnceFindWhatEachFindsAlone) {
  std::mt19937 random(7);
  static const std::vector<std::string> kLetters = {"a", "b", " ", "\xC3\xA9", "\xC3"};
  auto word = [&](std::size_t longest) {
    std::string out;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, longest)(random);
    for (std::size_t i = 0; i < length; ++i) out += kLetters[std::uniform_int_distribution<std::size_t>(0, 4)(random)];
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> patterns;
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 12)(random);
    for (std::size_t i = 0; i < count; ++i) patterns.push_back(word(6));
    const std::string text = word(80);
    const PatternSet set(patterns);
    const std::vector<std::size_t> expected = places_one_by_one(text, patterns);
    EXPECT_EQ(set.any_in(text), !expected.empty()) << text;
    std::vector<std::size_t> places;
    set.each_place(text, [&](std::size_t p) { places.push_back(p); });
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    EXPECT_EQ(places, expected) << text;
  }
  // An empty string is none to look for: it would stand in every text.
  EXPECT_TRUE(PatternSet({""}).empty());
  EXPECT_FALSE(PatternSet({"", "x"}).any_in("abc"));
}

}  // namespace
}  // namespace veskor::backend::exporting
