/*
 * Decides, from the words around a mention, whether a learnt family name that is also a place, a
 * common word or a noun may count alone. person_cue_around tries its cues in order: a possessive,
 * then a salutation, office or given name before the mention, then a refusal after an article or
 * preposition, then a speaking verb after the mention.
 */
#include "detection/gazetteer/learnt_name_cues.hpp"

#include <algorithm>
#include <iterator>

#include "detection/gazetteer/context_words.hpp"
#include "detection/gazetteer/name_cues.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

// Verbs of speaking, writing and asking, as they follow their subject.
bool is_speaking_verb(std::string_view word) {
  static constexpr std::string_view kVerbs[] = {
      "bat",      "bittet",    "sagte",     "sagt",      "schrieb",   "schreibt",   "fragte",    "fragt",
      "rief",     "ruft",      "meldete",   "meldet",    "erklärte",  "erklärt",    "antwortete", "antwortet",
      "teilte",   "teilt",     "bestätigte", "bestätigt", "berichtete", "berichtet", "erwiderte", "erwidert",
      "meinte",   "meint",     "betonte",   "betont",    "mailte",    "telefonierte", "wünscht",  "wünschte",
      "said",     "says",      "asked",     "asks",      "wrote",     "writes",     "called",    "calls",
      "replied",  "replies",   "told",      "tells",     "confirmed", "confirms",   "explained", "explains",
      "phoned",   "rang",      "emailed",   "stated",    "states",    "noted",      "mentioned", "answered",
      "requested", "requests", "added",     "argued",    "insisted",  "agreed"};
  return std::find(std::begin(kVerbs), std::end(kVerbs), word) != std::end(kVerbs);
}

// Articles, determiners and prepositions, which make the word after them a
// noun or a place ("die Kammer", "in Rheine", "im Wege").
bool opens_noun_phrase(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "der", "die", "das", "den", "dem", "des", "ein", "eine", "einer", "einem", "einen", "eines",
      "Der", "Die", "Das", "Den", "Dem", "Des", "Ein", "Eine", "diese", "dieser", "jede", "jeder",
      "in", "im", "am", "an", "aus", "nach", "bei", "beim", "vom", "zum", "zur", "über", "unter", "ins",
      "the", "The", "a", "this", "that", "of", "at", "from"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// The bounds checks mean that a mention ending at the text's last byte never has a possessive.
bool possessive_follows(std::string_view text, std::size_t end) {
  if (end + 1 < text.size() && text[end] == '\'' && text[end + 1] == 's') return true;
  // "’s": U+2019 is E2 80 99 in UTF-8.
  return end + 3 < text.size() && text.compare(end, 3, "\xE2\x80\x99") == 0 && text[end + 3] == 's';
}

}  // namespace

bool needs_person_cue(const NameLists& lists, std::string_view name) {
  return lists.place(name) != Mark::none || lists.german_noun(name) || lists.common_word(name) ||
         lists.family(name) == Mark::common_word;
}

bool person_cue_around(std::string_view text, const NameLists& lists, const std::optional<Word>& before,
                       const Word& word, std::size_t end, bool genitive) {
  // Either sign of a possessive settles the question before any neighbouring word is read.
  if (genitive || possessive_follows(text, end)) return true;
  if (before && before->end < word.begin) {
    std::size_t gap = before->end;
    // A period right after the word before, as in "Dr. Kammer", is passed over; `text[gap]` is in
    // range because `before->end < word.begin`.
    if (text[gap] == '.') ++gap;
    if (blank_gap(text, gap, word.begin)) {
      // An office word alone counts as a salutation does ("Direktor Kammer").
      bool office = false;
      // `in_salutation` sets `office` when the word just before is a role noun, and that is enough
      // even when the rest of the title chain fails.
      if (in_salutation(text, lists, *before, office) || office) return true;
      if (before->capitalised() && lists.given(before->in(text)) == Mark::plain) return true;
    }
    // This refusal checks the gap without skipping a period. It runs before the verb test, so in
    // "die Kammer sagte" the verb is never asked.
    if (blank_gap(text, before->end, word.begin) && opens_noun_phrase(before->in(text))) return false;
  }
  // Only a speaking verb that follows over blanks counts: "Rheine bat" is a cue, while "Rheine,
  // bat" is not.
  WordCursor ahead(text, end);
  const std::optional<Word> next = ahead.next();
  return next && blank_gap(text, end, next->begin) && is_speaking_verb(next->in(text));
}

}  // namespace veskor::backend::detection::gazetteer
