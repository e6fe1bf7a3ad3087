#include "detection/clause_words.hpp"

#include <algorithm>

namespace veskor::backend::detection {

namespace {

bool is_line_break(char c) { return c == '\n' || c == '\r'; }
bool is_word_gap(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (c == ' ' || c == '\t') return true;
  return at + 1 < text.size() && c == '\xC2' && text[at + 1] == '\xA0';
}
// The bytes of the blank that ends right before `at`: a space or a tab, or a
// no-break space (two bytes); 0 when there is none.
std::size_t gap_before(std::string_view text, std::size_t at) {
  if (at >= 1 && (text[at - 1] == ' ' || text[at - 1] == '\t')) return 1;
  return at >= 2 && text[at - 2] == '\xC2' && text[at - 1] == '\xA0' ? 2 : 0;
}
// The bytes of the gap at `at` (a no-break space takes two).
std::size_t gap_length(std::string_view text, std::size_t at) { return text[at] == '\xC2' ? 2 : 1; }

ClauseWord clause_word(std::string_view surface) {
  ClauseWord word{surface, folded_word(surface), false};
  const char last = surface.back();
  word.ends_clause = last == ',' || last == ';' || last == '!' || last == '?' || last == ')';
  return word;
}

}  // namespace

std::string folded_word(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == '\xC3' && i + 1 < word.size() &&
               (word[i + 1] == '\x84' || word[i + 1] == '\x96' || word[i + 1] == '\x9C')) {
      out += c;  // Ä, Ö, Ü as ä, ö, ü
      out += static_cast<char>(word[++i] + 0x20);
    } else if (c != '-' && c != '.' && c != '\'' && c != '(' && c != ')' && c != ':' && c != ',' && c != ';' &&
               c != '#' && c != '!' && c != '?' && c != '"') {
      out += c;
    }
  }
  return out;
}

std::vector<ClauseWord> words_before(std::string_view text, std::size_t at, std::size_t count, std::size_t reach) {
  std::vector<ClauseWord> words;
  const std::size_t floor = at > reach ? at - reach : 0;
  std::size_t i = at;
  while (words.size() < count && i > floor) {
    // Back over the gap, then over the word.
    for (std::size_t gap = gap_before(text, i); gap > 0 && i - gap >= floor; gap = gap_before(text, i)) i -= gap;
    const std::size_t word_end = i;
    while (i > floor && !is_line_break(text[i - 1]) && gap_before(text, i) == 0) --i;
    if (i == word_end) break;  // a line break or the limit
    words.push_back(clause_word(text.substr(i, word_end - i)));
  }
  return words;
}

std::vector<ClauseWord> words_after(std::string_view text, std::size_t from, std::size_t count, std::size_t reach) {
  std::vector<ClauseWord> words;
  const std::size_t ceiling = std::min(text.size(), from + reach);
  std::size_t i = from;
  while (words.size() < count && i < ceiling) {
    while (i < ceiling && is_word_gap(text, i)) i += gap_length(text, i);
    const std::size_t word_begin = i;
    while (i < ceiling && !is_line_break(text[i]) && !is_word_gap(text, i)) ++i;
    if (i == word_begin) break;
    words.push_back(clause_word(text.substr(word_begin, i - word_begin)));
  }
  return words;
}

}  // namespace veskor::backend::detection
