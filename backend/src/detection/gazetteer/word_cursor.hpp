#pragma once

// Walks the words of a UTF-8 text once, with their byte offsets: runs of
// letters, joined by inner hyphens and apostrophes ("Hans-Peter", "O'Brien";
// a possessive "'s" stays outside). Invalid bytes count as separators.

#include <cstddef>
#include <optional>
#include <string_view>

namespace veskor::backend::detection::gazetteer {

struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool starts_upper = false;  // the first letter is upper case
  bool has_lower = false;     // some later letter is lower case
  bool single_letter = false;

  // "Becker", "Hans-Peter", "McKenzie": an upper-case letter, then lower case.
  bool capitalised() const { return starts_upper && has_lower; }
  std::string_view in(std::string_view text) const { return text.substr(begin, end - begin); }
};

class WordCursor {
 public:
  explicit WordCursor(std::string_view text, std::size_t from = 0) : text_(text), at_(from) {}

  // The next word, or none at the end of the text.
  std::optional<Word> next();

 private:
  std::string_view text_;
  std::size_t at_;
};

// The word that ends last before `at`, after a blank or a line break (or
// the text's start).
std::optional<Word> word_before(std::string_view text, std::size_t at);

// Only blanks (spaces, tabs, no-break spaces) between two offsets, at least one.
bool blank_gap(std::string_view text, std::size_t from, std::size_t to);

}  // namespace veskor::backend::detection::gazetteer
