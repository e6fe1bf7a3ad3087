#include "detection/gazetteer/particle_names.hpp"

#include "detection/gazetteer/context_words.hpp"
#include "detection/gazetteer/name_cues.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

constexpr std::size_t kMostParticles = 3;  // "von und zu", "de la"

// The particle's gap to the word before: blanks, or an abbreviation's period and blanks ("Dr. von").
bool follows_salutation(std::string_view text, const NameLists& lists, const Word& first, const Word& before) {
  if (before.end >= first.begin) return false;
  std::size_t gap = before.end;
  if (text[gap] == '.') ++gap;
  return blank_gap(text, gap, first.begin) && in_salutation(text, lists, before);
}

// A word after the particles that is the family name: name-shaped, and a
// name of the lists or no common word or noun ("Herr der Ringe" is none).
bool family_after_particles(std::string_view text, const NameLists& lists, const Word& word) {
  if (!word.capitalised() || word.end - word.begin < 2) return false;
  const std::string_view w = word.in(text);
  if (is_stop_word(w) || is_title_word(w) || is_greeting(w) || is_street_word(w) || is_abbreviation_shaped(w) ||
      lists.role_noun(w)) {
    return false;
  }
  if (lists.family(w) != Mark::none || lists.given(w) != Mark::none) return true;
  return !lists.common_word(w) && !lists.german_noun(w) && !has_noun_ending(w);
}

}  // namespace

bool opens_family_name(std::string_view word) {
  return is_name_particle(word) && word != "der" && word != "den";
}

std::optional<Candidate> particle_name_at(std::string_view text, const NameLists& lists, const Word& first,
                                          const std::optional<Word>& before) {
  if (!opens_family_name(first.in(text)) || !before || !follows_salutation(text, lists, first, *before)) {
    return std::nullopt;
  }
  WordCursor ahead(text, first.end);
  Word last = first;
  for (std::size_t particles = 1; particles <= kMostParticles; ++particles) {
    const std::optional<Word> next = ahead.next();
    if (!next || !blank_gap(text, last.end, next->begin)) return std::nullopt;
    const std::string_view w = next->in(text);
    if (family_after_particles(text, lists, *next)) {
      return Candidate{ByteSpan{first.begin, next->end}, "PERSON", 0.85};
    }
    if (!is_name_particle(w) && w != "und") return std::nullopt;
    last = *next;
  }
  return std::nullopt;
}

}  // namespace veskor::backend::detection::gazetteer
