#include "export/pdf/leaking_words.hpp"

#include <string>

namespace veskor::backend::exporting {
namespace {

std::string text_of(const std::vector<PlacedWord>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (words[i].word.text.empty()) continue;
    if (!out.empty()) out += ' ';
    out += words[i].word.text;
  }
  return out;
}

void empty(PlacedWord& word, std::size_t& emptied) {
  if (word.word.text.empty()) return;
  word.word.text.clear();
  word.replaced = true;
  ++emptied;
}

}  // namespace

std::vector<PlacedWord> without_leaking_words(std::vector<PlacedWord> words, const OriginalValues& values,
                                              std::size_t& emptied) {
  emptied = 0;
  std::size_t line_start = 0;
  for (std::size_t i = 1; i <= words.size(); ++i) {
    if (i < words.size() && same_line(words[i - 1].word, words[i].word)) continue;
    if (values.found_in(text_of(words, line_start, i))) {
      for (std::size_t w = line_start; w < i; ++w) {
        if (values.found_in(words[w].word.text)) empty(words[w], emptied);
      }
      if (values.found_in(text_of(words, line_start, i))) {
        for (std::size_t w = line_start; w < i; ++w) empty(words[w], emptied);
      }
    }
    line_start = i;
  }
  if (values.found_in(text_of(words, 0, words.size()))) {
    for (PlacedWord& word : words) empty(word, emptied);
  }
  return words;
}

}  // namespace veskor::backend::exporting
