#include "export/pdf/leaking_words.hpp"

#include <string>
#include <utility>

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

// The placeholders of the values the matcher finds in the text, one after
// another, each once where it follows itself.
std::string placeholders_in(const ValueMatcher& matcher, std::string_view text) {
  std::string out;
  std::string last;
  for (const ByteSpan& span : matcher.find(text)) {
    if (span.placeholder.empty() || span.placeholder == last) continue;
    out += span.placeholder;
    last = span.placeholder;
  }
  return out;
}

// Takes the word's text out, or puts `placeholders` in its place.
void replace(PlacedWord& word, std::string placeholders, std::size_t& emptied) {
  if (word.word.text.empty()) return;
  word.word.text = std::move(placeholders);
  word.replaced = true;
  ++emptied;
}

}  // namespace

std::vector<PlacedWord> without_leaking_words(std::vector<PlacedWord> words, const OriginalValues& values,
                                              const ValueMatcher& matcher, std::size_t& emptied) {
  emptied = 0;
  std::size_t line_start = 0;
  for (std::size_t i = 1; i <= words.size(); ++i) {
    if (i < words.size() && same_line(words[i - 1].word, words[i].word)) continue;
    if (values.found_in(text_of(words, line_start, i))) {
      for (std::size_t w = line_start; w < i; ++w) {
        if (values.found_in(words[w].word.text)) {
          replace(words[w], placeholders_in(matcher, words[w].word.text), emptied);
        }
      }
      const std::string line = text_of(words, line_start, i);
      if (values.found_in(line)) {
        // The line's first word marks where its values stood.
        std::string marks = placeholders_in(matcher, line);
        for (std::size_t w = line_start; w < i; ++w) {
          if (!words[w].word.text.empty()) replace(words[w], std::exchange(marks, std::string()), emptied);
        }
      }
    }
    line_start = i;
  }
  if (values.found_in(text_of(words, 0, words.size()))) {
    for (PlacedWord& word : words) replace(word, {}, emptied);
  }
  return words;
}

}  // namespace veskor::backend::exporting
