#pragma once

// The words of the line around a number, for the rules that read what stands
// before or beside it: blank-separated tokens, each with its surface and a
// folded form for comparing (lower case, umlauts too, without the hyphens,
// dots and signs that join or end it: "Katalog-Nr." gives "katalognr").

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::detection {

struct ClauseWord {
  std::string_view surface;  // as written, with the signs around it
  std::string folded;
  bool ends_clause = false;  // ends with ",", ";", "!", "?" or a closing bracket
};

// Whether `word` is one of the closed list `words`.
template <std::size_t N>
bool is_listed(const std::string_view (&words)[N], std::string_view word) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// Folds a word for comparing: ASCII and German capitals to lower case, "-",
// ".", "'" and the signs around it ("(", ")", ":", ",", ";", "#") left out.
std::string folded_word(std::string_view word);

// The words of the line holding `at` that end before `at`, nearest first, at
// most `count` of them and none more than `reach` bytes back.
std::vector<ClauseWord> words_before(std::string_view text, std::size_t at, std::size_t count, std::size_t reach);

// The words of the line holding `from` from there on, at most `count` of them
// and none more than `reach` bytes on.
std::vector<ClauseWord> words_after(std::string_view text, std::size_t from, std::size_t count, std::size_t reach);

}  // namespace veskor::backend::detection
