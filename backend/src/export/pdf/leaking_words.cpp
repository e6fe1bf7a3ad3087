#include "export/pdf/leaking_words.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "export/text_decoding.hpp"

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
// another, each once where it follows itself: as the text is written, else
// in the first form it decodes to that holds one (a value written with a
// character reference, say).
std::string placeholders_in(const ValueMatcher& matcher, std::string_view text) {
  auto placeholders = [&](std::string_view form) {
    std::string out;
    std::string last;
    for (const ByteSpan& span : matcher.find(form)) {
      if (span.placeholder.empty() || span.placeholder == last) continue;
      out += span.placeholder;
      last = span.placeholder;
    }
    return out;
  };
  std::string out = placeholders(text);
  if (!out.empty()) return out;
  for (const std::string& form : decoded_forms(text)) {
    out = placeholders(form);
    if (!out.empty()) break;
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

// Takes out the shortest runs of words in [from, to) that read a value
// together, one after another: each run's first word takes the placeholders
// of what it reads and the room of the run's words on its line, the others
// go. The words around each run stay.
void take_out_runs(std::vector<PlacedWord>& words, std::size_t from, std::size_t to, const OriginalValues& values,
                   const ValueMatcher& matcher, std::size_t& emptied) {
  while (from < to) {
    std::size_t end = from;
    bool found = false;
    while (end < to && !found) found = values.found_in(text_of(words, from, ++end));
    if (!found) return;
    std::size_t start = end - 1;
    while (start > from && !values.found_in(text_of(words, start, end))) --start;
    std::string marks = placeholders_in(matcher, text_of(words, start, end));
    PlacedWord* head = nullptr;
    for (std::size_t w = start; w < end; ++w) {
      if (words[w].word.text.empty()) continue;
      if (head == nullptr) {
        head = &words[w];
        replace(*head, std::exchange(marks, std::string()), emptied);
        continue;
      }
      if (same_line(head->word, words[w].word)) {
        PageWord& box = head->word;
        box.left = std::min(box.left, words[w].word.left);
        box.top = std::min(box.top, words[w].word.top);
        box.right = std::max(box.right, words[w].word.right);
        box.bottom = std::max(box.bottom, words[w].word.bottom);
        box.space_after = words[w].word.space_after;
      }
      replace(words[w], {}, emptied);
    }
    from = end;
  }
}

}  // namespace

std::vector<PlacedWord> without_leaking_words(std::vector<PlacedWord> words, const OriginalValues& values,
                                              const ValueMatcher& matcher, std::size_t& emptied) {
  emptied = 0;
  std::vector<std::size_t> line_starts;  // and the end of the words after the last line's
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0 || !same_line(words[i - 1].word, words[i].word)) line_starts.push_back(i);
  }
  line_starts.push_back(words.size());
  for (std::size_t l = 0; l + 1 < line_starts.size(); ++l) {
    const std::size_t line_start = line_starts[l], i = line_starts[l + 1];
    if (!values.found_in(text_of(words, line_start, i))) continue;
    for (std::size_t w = line_start; w < i; ++w) {
      if (values.found_in(words[w].word.text)) {
        replace(words[w], placeholders_in(matcher, words[w].word.text), emptied);
      }
    }
    take_out_runs(words, line_start, i, values, matcher, emptied);
    const std::string line = text_of(words, line_start, i);
    if (values.found_in(line)) {
      // The line's first word marks where its values stood.
      std::string marks = placeholders_in(matcher, line);
      for (std::size_t w = line_start; w < i; ++w) {
        if (!words[w].word.text.empty()) replace(words[w], std::exchange(marks, std::string()), emptied);
      }
    }
  }
  // A value read over a line break: the words of the two lines that read it
  // go, the first taking its placeholder; every word where the page still
  // reads one.
  for (std::size_t l = 0; l + 2 < line_starts.size(); ++l) {
    if (values.found_in(text_of(words, line_starts[l], line_starts[l + 2]))) {
      take_out_runs(words, line_starts[l], line_starts[l + 2], values, matcher, emptied);
    }
  }
  if (values.found_in(text_of(words, 0, words.size()))) {
    for (PlacedWord& word : words) replace(word, {}, emptied);
  }
  return words;
}

}  // namespace veskor::backend::exporting
