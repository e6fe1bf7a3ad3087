#include "detection/gazetteer/kept_people.hpp"

#include <algorithm>
#include <unordered_map>

#include "detection/gazetteer/word_cursor.hpp"
#include "detection/gazetteer/word_hash.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

// How sure a name of another document is at most, found again whole.
constexpr double kKeptNameConfidence = 0.9;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether two gaps between words are the same but for their blanks: "Dr. "
// and "Dr.\n" are, "Quedenfeld, " and "Quedenfeld " are not.
bool same_gap(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    const bool blank_a = i < a.size() && is_blank(a[i]);
    const bool blank_b = j < b.size() && is_blank(b[j]);
    if (blank_a != blank_b) return false;
    if (blank_a) {
      while (i < a.size() && is_blank(a[i])) ++i;
      while (j < b.size() && is_blank(b[j])) ++j;
      continue;
    }
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

// A kept name by its words, each with the gap before the next.
struct KeptName {
  std::vector<Word> words;
  std::string_view surface;
  double confidence = 0;
};

}  // namespace

void add_kept_people(std::string_view text, const std::vector<KeptPerson>& kept_people,
                     std::vector<Candidate>& found) {
  if (kept_people.empty()) return;
  std::vector<KeptName> names;
  std::unordered_map<std::string_view, std::vector<std::size_t>, WordHash> by_first_word;
  for (const KeptPerson& kept : kept_people) {
    const std::string_view surface = kept.name;
    KeptName name{{}, surface, std::min(kKeptNameConfidence, kept.confidence)};
    WordCursor cursor(surface);
    while (auto word = cursor.next()) name.words.push_back(*word);
    if (name.words.size() < 2) continue;
    by_first_word[name.words.front().in(surface)].push_back(names.size());
    names.push_back(std::move(name));
  }
  if (names.empty()) return;
  WordCursor cursor(text);
  std::size_t covered = 0;  // end of the last name found
  while (auto word = cursor.next()) {
    if (word->begin < covered) continue;
    const auto starting = by_first_word.find(word->in(text));
    if (starting == by_first_word.end()) continue;
    // The longest kept name that stands here.
    std::size_t best_end = 0;
    double confidence = 0;
    for (const std::size_t index : starting->second) {
      const KeptName& name = names[index];
      WordCursor ahead(text, word->end);
      Word at = *word;
      bool whole = true;
      for (std::size_t k = 1; k < name.words.size() && whole; ++k) {
        const std::optional<Word> next = ahead.next();
        whole = next && next->in(text) == name.words[k].in(name.surface) &&
                same_gap(text.substr(at.end, next->begin - at.end),
                         name.surface.substr(name.words[k - 1].end, name.words[k].begin - name.words[k - 1].end));
        if (whole) at = *next;
      }
      if (whole && at.end >= best_end) {
        confidence = at.end > best_end ? name.confidence : std::max(confidence, name.confidence);
        best_end = at.end;
      }
    }
    if (best_end == 0) continue;
    found.push_back(Candidate{ByteSpan{word->begin, best_end}, "PERSON", confidence});
    covered = best_end;
  }
}

}  // namespace veskor::backend::detection::gazetteer
