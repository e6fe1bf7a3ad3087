#pragma once

#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/character_classes.hpp"
#include "export/utf8_reading.hpp"

// How the search for values (export/value_matcher.hpp) folds text, and the
// quick look's form of it.
namespace veskor::backend::exporting {

// Stands for a placeholder, which no value matches.
inline constexpr char32_t kPlaceholderMark = 0xFFFC;

// One character folded: compatibility decomposition, then case folding;
// symbols (and the placeholder mark) as they are. UTF-8.
std::string folded_character(char32_t c);

// Folds characters one at a time as folded_character does, remembering what
// it folded before (the characters below U+0800 are folded once for all).
class Folder {
 public:
  const std::string& operator()(char32_t c);

 private:
  std::unordered_map<char32_t, std::string> cache_;
};

// The quick look's form of folded text (a value's): without separators
// ("_", "-", ".", U+2010, U+2011), each run of spaces as one space, none at
// either end. Every way of finding a value finds its form in the quick form
// of the text.
std::string quick_form(std::string_view folded);

// The bytes of a separator the quick form leaves out ("_", "-", ".",
// U+2010, U+2011) at `at` of folded text; 0 where none stands.
inline std::size_t quick_separator_at(std::string_view folded, std::size_t at) {
  const char c = folded[at];
  if (c == '_' || c == '-' || c == '.') return 1;
  if (c == '\xE2' && at + 2 < folded.size() && folded[at + 1] == '\x80' &&
      (folded[at + 2] == '\x90' || folded[at + 2] == '\x91')) {
    return 3;
  }
  return 0;
}

namespace quick_form_detail {

// What an ASCII byte adds to the quick form: itself lower-cased, a space, or
// nothing (a separator).
inline constexpr std::int16_t kSpace = -1;
inline constexpr std::int16_t kNothing = -2;
const std::array<std::int16_t, 128>& ascii_quick();

// What each character below kQuickPieces adds to the quick form before its
// spaces are joined: folded, without separators; " " for white space,
// nothing for a soft hyphen.
inline constexpr char32_t kQuickPieces = 0x800;
const std::vector<std::string>& quick_pieces();

}  // namespace quick_form_detail

// The quick form of a text, byte by byte: its characters read as the search
// reads them (a byte that is not valid UTF-8 as Latin-1, soft hyphens
// dropped, white space as a space), folded, and then as quick_form shapes
// folded text, but for the spaces at its end, which stay (one). Calls
// put(byte, where in the text the character it comes from begins); put
// answers false to stop the reading. Answers whether it read to the end.
template <typename Put>
bool each_quick_byte(std::string_view text, Put&& put) {
  const std::array<std::int16_t, 128>& ascii = quick_form_detail::ascii_quick();
  const std::vector<std::string>& pieces = quick_form_detail::quick_pieces();
  bool space_may_follow = false;  // something came, and it was no space
  auto space = [&](std::size_t source) {
    if (!space_may_follow) return true;
    space_may_follow = false;
    return put(' ', source);
  };
  Folder fold;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      const std::int16_t quick = ascii[byte];
      if (quick >= 0) {
        space_may_follow = true;
        if (!put(static_cast<char>(quick), i)) return false;
      } else if (quick == quick_form_detail::kSpace && !space(i)) {
        return false;
      }
      ++i;
      continue;
    }
    const std::size_t here = i;
    const Utf8Character read = utf8_character_at(text, i);
    const char32_t c = read.c;  // a byte that is no UTF-8 reads as Latin-1
    i += read.length;
    if (c < quick_form_detail::kQuickPieces) {
      for (const char f : pieces[c]) {
        if (f == ' ') {
          if (!space(here)) return false;
          continue;
        }
        space_may_follow = true;
        if (!put(f, here)) return false;
      }
      continue;
    }
    if (is_space(c)) {
      if (!space(here)) return false;
      continue;
    }
    const std::string& folded = fold(c);
    for (std::size_t k = 0; k < folded.size(); ++k) {
      if (const std::size_t skip = quick_separator_at(folded, k)) {
        k += skip - 1;
        continue;
      }
      const char f = folded[k];
      if (f == ' ') {
        if (!space(here)) return false;
        continue;
      }
      space_may_follow = true;
      if (!put(f, here)) return false;
    }
  }
  return true;
}

// The quick form of a text whole (each_quick_byte), with where in the text
// each of its bytes comes from.
std::string text_quick_form(std::string_view text, std::vector<std::uint32_t>& at);

}  // namespace veskor::backend::exporting
