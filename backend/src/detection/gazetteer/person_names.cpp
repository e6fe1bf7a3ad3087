#include "detection/gazetteer/person_names.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "detection/gazetteer/capital_speakers.hpp"
#include "detection/gazetteer/context_words.hpp"
#include "detection/gazetteer/family_first_names.hpp"
#include "detection/gazetteer/learnt_name_cues.hpp"
#include "detection/gazetteer/name_cues.hpp"
#include "detection/gazetteer/word_hash.hpp"
#include "detection/task_pool.hpp"
#include "detection/title_nouns.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

constexpr std::string_view kPerson = "PERSON";
constexpr std::size_t kMaxNameWords = 5;

Mark weaker(Mark a, Mark b) {
  if (a == Mark::none || b == Mark::none) return Mark::none;
  return a == Mark::common_word || b == Mark::common_word ? Mark::common_word : Mark::plain;
}

// "Hans-Peter" is a given name when each part is one.
Mark given_mark(const NameLists& lists, std::string_view word) {
  Mark mark = lists.given(word);
  if (mark != Mark::none || word.find('-') == std::string_view::npos) return mark;
  mark = Mark::plain;
  std::size_t at = 0;
  while (at <= word.size()) {
    std::size_t dash = word.find('-', at);
    if (dash == std::string_view::npos) dash = word.size();
    mark = weaker(mark, lists.given(word.substr(at, dash - at)));
    at = dash + 1;
  }
  return mark;
}

// "Müller-Lüdenscheidt" is a family name when a part is one.
Mark family_mark(const NameLists& lists, std::string_view word) {
  Mark mark = lists.family(word);
  if (mark != Mark::none || word.find('-') == std::string_view::npos) return mark;
  std::size_t at = 0;
  while (at <= word.size()) {
    std::size_t dash = word.find('-', at);
    if (dash == std::string_view::npos) dash = word.size();
    const Mark part = lists.family(word.substr(at, dash - at));
    if (part == Mark::plain) return Mark::plain;
    if (part == Mark::common_word) mark = Mark::common_word;
    at = dash + 1;
  }
  return mark;
}

bool name_shaped(std::string_view text, const Word& word) {
  if (!word.capitalised() || word.end - word.begin < 2) return false;
  const std::string_view w = word.in(text);
  return !is_stop_word(w) && !is_calendar_word(w) && !is_title_word(w);
}

// "Herr Anton März": a month that the lists know as a family name is the
// family name where it ends a name after a given name, and no date ("Anna
// Mai 2024") follows. A weekday there says when ("Dr Ashworth Friday").
bool calendar_family_name(std::string_view text, const NameLists& lists, const Word& word) {
  static constexpr std::string_view kMonths[] = {
      "Januar", "Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
      "November", "Dezember", "January", "February", "March", "May", "June", "July", "October", "December"};
  const std::string_view w = word.in(text);
  if (!word.capitalised() || std::find(std::begin(kMonths), std::end(kMonths), w) == std::end(kMonths) ||
      lists.family(w) == Mark::none) {
    return false;
  }
  std::size_t after = word.end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  return after >= text.size() || text[after] < '0' || text[after] > '9';
}

bool is_initial(std::string_view text, const Word& word) {
  return word.single_letter && word.starts_upper && word.end < text.size() && text[word.end] == '.';
}

bool is_particle(std::string_view text, const Word& word) { return is_name_particle(word.in(text)); }

// "der", "den": an article, a particle only after one that is none ("van
// der", "von den"); alone after a name it opens a phrase ("dass Brandt den
// Melder ausgelöst hat").
bool is_article_particle(std::string_view word) { return word == "der" || word == "den"; }

// Whether words[i] is a particle inside the name that words[0] opens.
bool particle_in_name(std::string_view text, const std::array<Word, kMaxNameWords>& words, std::size_t i) {
  if (i == 0 || !is_particle(text, words[i])) return false;
  if (!is_article_particle(words[i].in(text))) return true;
  return i >= 2 && is_particle(text, words[i - 1]) && !is_article_particle(words[i - 1].in(text));
}

// "Rock de Luxe Konzert", "Swing de Luxe Matinee": the word after a
// capitalised word and a particle that is no German or English word goes on
// the name that the capitalised word opens, so no name starts with it ("Luxe
// Konzert"). "von", "zu", "da", "du" and the articles are words of their own
// before a name as well ("der Brief von Hans Meier").
bool after_name_particle(std::string_view text, const std::optional<Word>& before, const Word& first) {
  if (!before || before->starts_upper || !blank_gap(text, before->end, first.begin)) return false;
  static constexpr std::string_view kForeignParticles[] = {"de", "di", "del", "della", "dos", "la", "le", "ten", "ter",
                                                           "op", "van"};
  const std::string_view particle = before->in(text);
  if (std::find(std::begin(kForeignParticles), std::end(kForeignParticles), particle) == std::end(kForeignParticles))
    return false;
  const std::optional<Word> opener = word_before(text, before->begin);
  return opener && opener->capitalised() && blank_gap(text, opener->end, before->begin);
}

// A word no list may know that can be part of a name where the context says
// a name stands: name-shaped, no office noun, greeting or abbreviation, and a
// name of the lists or no common word, German noun or place.
bool could_be_name(std::string_view text, const NameLists& lists, const Word& word) {
  if (!name_shaped(text, word)) return false;
  const std::string_view w = word.in(text);
  if (is_greeting(w) || is_abbreviation_shaped(w) || lists.role_noun(w) || is_street_word(w)) return false;
  if (family_mark(lists, w) == Mark::plain || given_mark(lists, w) == Mark::plain) return true;
  return !lists.common_word(w) && !lists.german_noun(w) && lists.place(w) != Mark::plain && !has_noun_ending(w);
}

// The name-shaped words from words[0] on (particles between them, at most
// three names) that could all be parts of a name; 0 when words[0] cannot.
std::size_t name_words(std::string_view text, const NameLists& lists, const std::array<Word, kMaxNameWords>& words,
                       std::size_t count) {
  std::size_t taken = 0;
  std::size_t names = 0;
  for (std::size_t i = 0; i < count && names < 3; ++i) {
    if (particle_in_name(text, words, i) && i + 1 < count) continue;
    if (!could_be_name(text, lists, words[i])) break;
    taken = i + 1;
    ++names;
  }
  return taken;
}

// The words after `first` on the same line, each after blanks (or after the
// period of an initial), at most kMaxNameWords in all.
std::size_t words_ahead(std::string_view text, const Word& first, std::array<Word, kMaxNameWords>& words) {
  words[0] = first;
  std::size_t count = 1;
  WordCursor ahead(text, first.end);
  while (count < kMaxNameWords) {
    const auto next = ahead.next();
    if (!next) break;
    const Word& last = words[count - 1];
    std::size_t gap = last.end;
    // "M.Foroutan": an initial's period may stand right before the next word.
    if (is_initial(text, last) && ++gap == next->begin) {
      words[count++] = *next;
      continue;
    }
    if (!blank_gap(text, gap, next->begin)) break;
    words[count++] = *next;
  }
  return count;
}

Candidate person(std::size_t begin, std::size_t end, double confidence) {
  return Candidate{ByteSpan{begin, end}, kPerson, confidence};
}

// How sure a name of given name (mark `given`) and last word `last` is; 0 for none.
double full_name_confidence(std::string_view text, const NameLists& lists, Mark given, const Word& last,
                            bool particle, NameCue cue) {
  const std::string_view word = last.in(text);
  if (is_street_word(word)) return 0.0;
  double confidence = 0.0;
  switch (family_mark(lists, word)) {
    case Mark::plain: confidence = given == Mark::plain ? 0.9 : 0.85; break;
    case Mark::common_word: confidence = given == Mark::plain ? 0.85 : 0.7; break;
    case Mark::none: {
      // An unknown word: no German abstract noun, and no place unless a
      // plain given name stands before it (many family names are towns:
      // "Falk Schönebeck"; a place of two words stays the place, "Addis
      // Ababa"). A given
      // name counts only when it is no common word and a plain given name or
      // a cue comes first: many family names are given names as well, Turkish
      // ones above all ("Ali Yavuz", "Emine Bayram").
      const bool place = lists.place(word) == Mark::plain;
      const Mark as_given = given_mark(lists, word);
      const bool given_as_family =
          as_given == Mark::plain && (given == Mark::plain || cue != NameCue::none);
      if ((as_given != Mark::none && !given_as_family) || (place && given != Mark::plain) ||
          has_noun_ending(word) || lists.common_word(word) || is_abbreviation_shaped(word)) {
        break;
      }
      // Particles between a given name and the family name make the name
      // whole even where the given name is a common word ("Hans von den
      // Driesch"): an article alone never joins them.
      if (given == Mark::plain) confidence = particle ? 0.8 : 0.7;
      else if (cue != NameCue::none || (particle && !lists.german_noun(word))) confidence = 0.7;
      break;
    }
  }
  if (confidence > 0 && cue != NameCue::none) confidence = std::max(confidence, 0.85);
  return confidence;
}

// "Free Pascal", "Franklin Street": a family name inside a product's, a
// firm's or a street's name, after a capitalised word or before a street word.
// An office before it is a cue, not a name ("Direktor Kammer").
bool part_of_other_name(std::string_view text, const NameLists& lists, const std::optional<Word>& before,
                        const Word& word) {
  if (before && before->capitalised() && blank_gap(text, before->end, word.begin) &&
      !is_title_word(before->in(text)) && !is_stop_word(before->in(text)) && !lists.role_noun(before->in(text)) &&
      !is_english_office(before->in(text))) {
    // A capitalised word that starts a sentence ("Laut Kessler") says nothing.
    std::size_t at = before->begin;
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
    const char previous = at == 0 ? '\n' : text[at - 1];
    if (previous != '.' && previous != '!' && previous != '?' && previous != '\n' && previous != ':') return true;
  }
  WordCursor ahead(text, word.end);
  const auto next = ahead.next();
  return next && blank_gap(text, word.end, next->begin) &&
         (is_street_word(next->in(text)) || is_area_word(next->in(text)));
}

// "Van Zandt County": a name that an area word follows names the area;
// "Prince Albert Road": one that a street word follows names the street.
bool area_follows(std::string_view text, std::size_t end) {
  WordCursor ahead(text, end);
  const auto next = ahead.next();
  return next && blank_gap(text, end, next->begin) && (is_area_word(next->in(text)) || is_street_word(next->in(text)));
}

// "Sir Winston Churchill Road": a name that an English street type follows
// names the street, whatever title stands before it.
bool english_street_follows(std::string_view text, std::size_t end) {
  WordCursor ahead(text, end);
  const auto next = ahead.next();
  return next && blank_gap(text, end, next->begin) && is_english_street_type(next->in(text));
}

// Whether an article stands right before `word` ("dass die Okko Albers
// lobten"): a word no list knows after one is no given name.
bool after_article(std::string_view text, const std::optional<Word>& before, const Word& word) {
  if (!before || before->starts_upper || !blank_gap(text, before->end, word.begin)) return false;
  const std::string_view b = before->in(text);
  for (const std::string_view article : {"der", "die", "das", "den", "dem", "des", "ein", "eine", "einer", "einem",
                                         "einen", "the", "a", "an"}) {
    if (b == article) return true;
  }
  return false;
}

// Whether `before` is the given name of a family name the text names a
// person by, standing right before it (`family`, no date after it: "Tue Jun
// 4"): a given name the lists know, or, before a family name that is no word
// (`plain_name`), a word no list knows at all that starts no sentence
// ("Hilko Wexford"); no title, office or function word.
bool given_name_before(std::string_view text, const NameLists& lists, const Word& before, const Word& family,
                       bool plain_name) {
  if (!before.capitalised() || !blank_gap(text, before.end, family.begin) || !name_shaped(text, before)) return false;
  std::size_t after = family.end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after < text.size() && text[after] >= '0' && text[after] <= '9') return false;
  const std::string_view w = before.in(text);
  if (lists.role_noun(w) || is_english_office(w) || is_greeting(w) || is_street_word(w)) return false;
  if (given_mark(lists, w) != Mark::none) return true;
  if (!plain_name || family_mark(lists, w) != Mark::none || lists.place(w) != Mark::none) return false;
  std::size_t at = before.begin;
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  const char previous = at == 0 ? '\n' : text[at - 1];
  const bool sentence_start = previous == '.' || previous == '!' || previous == '?' || previous == '\n' ||
                              previous == '\r' || previous == ':' || previous == '"';
  return !sentence_start && could_be_name(text, lists, before) &&
         !after_article(text, word_before(text, before.begin), before);
}

// Mentions of `known` family names among the words that begin in [from, to),
// both at a blank or a line break (or the text's ends), in text order.
// `particled` holds the names learnt with particles ("zu Stolberg"), which
// join a mention where they are written before it.
void add_mentions_between(std::string_view text, const NameLists& lists, const WordTable& known,
                          const std::unordered_set<std::string_view, WordHash>& particled,
                          const std::vector<ByteSpan>& people, std::size_t from, std::size_t to,
                          std::vector<Candidate>& mentions) {
  std::size_t reach = 0;  // furthest end of the whole names that start before the current word
  std::size_t next_person = 0;
  while (next_person < people.size() && people[next_person].begin < from) {
    reach = std::max(reach, people[next_person].end);
    ++next_person;
  }
  WordCursor cursor(text, from);
  std::optional<Word> before = from > 0 ? word_before(text, from) : std::nullopt;
  while (auto word = cursor.next()) {
    if (word->begin >= to) break;
    while (next_person < people.size() && people[next_person].begin < word->begin) {
      reach = std::max(reach, people[next_person].end);
      ++next_person;
    }
    // A name that starts with the word and goes on past it holds the mention
    // already; one of the word alone ("Frau Rheine" by the salutation's
    // pattern) does not make it any surer.
    std::size_t holding = reach;
    for (std::size_t k = next_person; k < people.size() && people[k].begin == word->begin; ++k) {
      if (people[k].end > word->end) holding = std::max(holding, people[k].end);
    }
    std::string_view w = word->in(text);
    std::size_t end = word->end;
    // "Frau Schröders Teamleiter": the genitive "s" stays outside the name.
    bool genitive = false;
    if (known.find(w) == Mark::none && w.size() > 3 && w.back() == 's' && known.find(w.substr(0, w.size() - 1)) != Mark::none) {
      w.remove_suffix(1);
      --end;
      genitive = true;
    }
    const Mark learnt = word->end > holding && word->capitalised() ? known.find(w) : Mark::none;
    // "sowie Jasper Wexford": a given name before the mention is the person's.
    const bool given_before = learnt != Mark::none && before && before->begin >= reach &&
                              given_name_before(text, lists, *before, *word, learnt == Mark::plain);
    if (learnt != Mark::none &&
        (given_before ? !area_follows(text, word->end) : !part_of_other_name(text, lists, before, *word))) {
      // A name that is also a place or a common word ("Rheine", "Kammer")
      // only where a cue says a person stands there.
      std::size_t begin = given_before ? before->begin : word->begin;
      if (!given_before && particled.contains(w)) {
        std::optional<Word> particle = before;
        for (int k = 0; k < 3 && particle && particle->begin >= reach && is_particle(text, *particle) &&
                        blank_gap(text, particle->end, begin);
             ++k) {
          begin = particle->begin;
          particle = word_before(text, particle->begin);
        }
      }
      // A cue makes it surer than the place or the word it is too.
      if (learnt == Mark::plain) {
        mentions.push_back(person(begin, end, 0.75));
      } else if (begin < word->begin || person_cue_around(text, lists, before, *word, end, genitive)) {
        mentions.push_back(person(begin, end, 0.85));
      }
    }
    before = word;
  }
}

// The last word of a phrase that introduces a name ("My name is", "I am",
// "Ich heiße", "my friend is", "hier spricht"), before the words before it
// are looked at.
bool may_introduce(std::string_view word) {
  return word == "is" || word == "am" || word == "I'm" || word == "ist" || word == "spricht" || word == "bin" ||
         word == "heiße" || word == "heisse" || word == "heißt" || word == "heisst";
}

// Who a sentence says the name belongs to: "my name is", "my friend is",
// "mein Name ist", "meine Kollegin ist".
bool is_relation_word(std::string_view word) {
  static constexpr std::array<std::string_view, 36> kWords = {
      "name",    "Name",     "friend",  "colleague", "husband",   "wife",      "partner",  "son",      "daughter",
      "brother", "sister",   "mother",  "father",    "client",    "lawyer",    "manager",  "doctor",   "neighbour",
      "neighbor", "Freund",  "Freundin", "Kollege",  "Kollegin",  "Mann",      "Frau",     "Partnerin", "Sohn",
      "Tochter", "Bruder",   "Schwester", "Mutter",  "Vater",     "Mandant",   "Mandantin", "Anwalt",   "Anwältin"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool introduces_name(std::string_view text, const Word& before) {
  const std::string_view word = before.in(text);
  if (!may_introduce(word)) return false;
  if (word == "I'm" || word.starts_with("hei") || ends_speaker_phrase(text, before)) return true;
  const std::optional<Word> previous = word_before(text, before.begin);
  if (!previous || !blank_gap(text, previous->end, before.begin)) return false;
  const std::string_view p = previous->in(text);
  if (word == "am") return p == "I";
  if (word == "bin") return p == "Ich" || p == "ich";
  return is_relation_word(p);
}

// Whether `begin` starts an item after a semicolon of a list whose line a
// label opens ("Anwesend: Harms, Gesche; Eilers, Arend").
bool in_list_after_label(std::string_view text, std::size_t begin) {
  constexpr std::size_t kLongestList = 400;  // a line of a few entries; a longer one is searched no further
  std::size_t at = begin;
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  if (at == 0 || text[at - 1] != ';') return false;
  std::size_t line = at;
  while (line > 0 && text[line - 1] != '\n' && text[line - 1] != '\r') {
    if (begin - line >= kLongestList) return false;
    --line;
  }
  WordCursor cursor(text, line);
  const std::optional<Word> label = cursor.next();
  return label && label->end < text.size() && text[label->end] == ':' && is_name_label(label->in(text));
}

// "Allison, Timothy B.", "Schröder, Maximilian": the family name, a comma and
// the given names with initials. The family name is no common word, greeting
// or place; unknown to the lists it needs an initial or a label with it.
std::optional<Candidate> family_name_first(std::string_view text, const NameLists& lists, const Word& first,
                                           NameCue cue) {
  const std::string_view family = first.in(text);
  // "Hi Tim, Rebecca here", "Lieber Herr Pahl, Jörn und ich": the comma ends
  // a greeting's addressee.
  if (cue == NameCue::greeting || cue == NameCue::salutation) return std::nullopt;
  if (!name_shaped(text, first) || lists.common_word(family) || is_greeting(family) || is_street_word(family) ||
      has_noun_ending(family)) {
    return std::nullopt;
  }
  // "Rodriguez" and "Berlin" are places and family names: "Berlin, Anna" is
  // a place and a person, "Rodriguez, Maria Elena" a person.
  const bool place = lists.place(family) == Mark::plain;
  WordCursor ahead(text, first.end + 1);
  const std::optional<Word> given = ahead.next();
  if (!given || !blank_gap(text, first.end + 1, given->begin) || !given->capitalised()) return std::nullopt;
  const Mark first_given = given_mark(lists, given->in(text));
  // After a label ("Anwesend: Harms, Gesche (Vorsitzende);") a family name the
  // lists know makes a given name they do not know one, where the entry ends.
  const bool unlisted_given = first_given == Mark::none &&
                              (cue == NameCue::label || in_list_after_label(text, first.begin)) &&
                              family_mark(lists, family) != Mark::none && could_be_name(text, lists, *given);
  if (first_given == Mark::none && !unlisted_given) return std::nullopt;
  std::array<Word, kMaxNameWords> words;
  const std::size_t count = words_ahead(text, *given, words);
  std::size_t last = 0;
  bool initial = false;
  bool second_given = false;
  for (std::size_t i = 1; i < count; ++i) {
    if (is_initial(text, words[i])) {
      initial = true;
    } else if (!name_shaped(text, words[i]) || given_mark(lists, words[i].in(text)) != Mark::plain) {
      // A family name after the given name makes "Place, Anna Schmidt" a name of its own.
      if (name_shaped(text, words[i]) && family_mark(lists, words[i].in(text)) != Mark::none) return std::nullopt;
      break;
    } else {
      second_given = true;
    }
    last = i;
  }
  const Mark known = family_mark(lists, family);
  const std::size_t end = words[last].end + (is_initial(text, words[last]) ? 1 : 0);
  // An entry of a list ends its line or its item: "Krause, Lukas;", "Schröder,
  // Maria" at a line's end; "Smith, Mark the box" goes on as a sentence.
  std::size_t next = end;
  while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
  const bool ends_entry = next >= text.size() || text[next] == '\n' || text[next] == '\r' || text[next] == ';' ||
                          text[next] == ')' || text[next] == '|' || text[next] == '(' ||
                          (text[next] == '.' && (next + 1 >= text.size() || text[next + 1] == '\n'));
  // As a list's entry one common word is enough when the other part is a
  // plain name and no place: "Krause, Lukas", "Meier, Hans-Peter"; and a
  // given name the lists know well makes a family name they do not know one,
  // unless it is a German noun or an abbreviation: "Oberhuber, Silke".
  const bool unknown_family = known == Mark::none && first_given == Mark::plain && !lists.german_noun(family) &&
                              !is_abbreviation_shaped(family);
  const bool entry = ends_entry && !place && (known == Mark::plain || first_given == Mark::plain) &&
                     (known != Mark::none || unknown_family);
  if (known != Mark::plain && !initial && cue != NameCue::label && !entry) return std::nullopt;
  if (unlisted_given && !ends_entry) return std::nullopt;
  // A place, or a given name that is a common word too ("Mark"), needs more.
  if ((place || first_given != Mark::plain) && !initial && !second_given && cue != NameCue::label && !entry)
    return std::nullopt;
  // Between commas on both sides the words are cells of a row or items of a
  // list ("Tikka, Tim, Joe, 3 Lame Road"), each a value of its own.
  std::size_t before = first.begin;
  while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
  std::size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (before > 0 && text[before - 1] == ',' && after < text.size() && text[after] == ',') return std::nullopt;
  return person(first.begin, end, known == Mark::plain ? 0.85 : 0.75);
}

// "Ich heiße Rubija", "my name is Rubija": the phrase names the one who speaks,
// so a word no list knows is a name too. Not "I am", "Ich bin", which say
// what someone is far more often.
bool names_the_speaker(std::string_view text, const Word& before) {
  const std::string_view word = before.in(text);
  if (word == "heiße" || word == "heisse" || word == "heißt" || word == "heisst") return true;
  if (ends_speaker_phrase(text, before)) return true;
  if (word != "is" && word != "ist") return false;
  const std::optional<Word> previous = word_before(text, before.begin);
  return previous && blank_gap(text, previous->end, before.begin) &&
         (previous->in(text) == "name" || previous->in(text) == "Name");
}

// A single word that no list knows, after a greeting ("Hallo Siobhán,",
// "Guten Morgen Swantje") or a phrase that names the speaker ("My name is
// Rubija and ...", "hier ist Tjark"), or before words that say the one named
// speaks ("Swantje here."): a name when nothing capitalised follows it and it
// is no common word, noun or place.
std::optional<Candidate> single_name_after_cue(std::string_view text, const NameLists& lists, const Word& first,
                                               const std::optional<Word>& before, NameCue cue) {
  const std::string_view word = first.in(text);
  // "Liebe" and "Dear" greet groups as often ("Liebe Mitglieder", "Dear
  // Members"): a word no list knows needs a greeting of one person, and no
  // plural ending.
  const std::string_view greeted = before ? before->in(text) : std::string_view();
  const bool one_person = greeted != "Liebe" && greeted != "Lieber" && greeted != "Dear" && greeted != "liebe" &&
                          greeted != "lieber" && greeted != "dear";
  const bool plural = word.ends_with("s") || word.ends_with("en") || word.ends_with("innen");
  const bool greeting = cue == NameCue::greeting && one_person && !plural && !is_greeting_addressee(word);
  const bool introduced = cue == NameCue::introduction && names_the_speaker(text, *before);
  // "It's Ravindra here", "Hi Tim, Swantje here": a word no list knows needs
  // words before it too ("Click here" is none).
  const bool speaking = !greeting && !introduced && speaker_follows(text, first.end) &&
                        (greeted == "It" || greeted == "it" || greeted == "is" || after_greeting_comma(text, first));
  if (!greeting && !introduced && !speaking) return std::nullopt;
  if (!name_shaped(text, first) || lists.common_word(word) || has_noun_ending(word) || lists.german_noun(word) ||
      lists.place(word) != Mark::none || is_greeting(word) || is_abbreviation_shaped(word)) {
    return std::nullopt;
  }
  const char after = first.end < text.size() ? text[first.end] : '\n';
  if (speaking) return person(first.begin, first.end, 0.75);
  if (greeting) {
    // The greeting line: "Hallo Siobhán," "Hi Rubija!"
    if (after != ',' && after != '!' && after != '\n' && after != '\r') return std::nullopt;
  } else if (after != '.' && after != ',' && after != '!' && after != '\n' && after != '\r') {
    // "my name is Rubija and I need help": a lower-case word may follow, no capitalised one.
    WordCursor ahead(text, first.end);
    const std::optional<Word> next = ahead.next();
    if (!next || !blank_gap(text, first.end, next->begin) || next->starts_upper) return std::nullopt;
  }
  return person(first.begin, first.end, 0.75);
}

// "Nguyen Van An", "Wang Xiuying", "Park Ji-hoon": a family name of East or
// South-East Asia, then given names of that language's shape, none of them a
// common word, and no capitalised word after them.
std::optional<Candidate> family_first_at(std::string_view text, const NameLists& lists, const Word& first,
                                         const std::optional<Word>& before) {
  // Given names follow after a blank: "Dr." or "Nguyen," opens no such name.
  if (first.end >= text.size() || (text[first.end] != ' ' && text[first.end] != '\t')) return std::nullopt;
  if (!is_family_first_surname(first.in(text))) return std::nullopt;
  // After a given name the word is a family name in Western order ("Anna Kim").
  if (before && blank_gap(text, before->end, first.begin) && before->capitalised() &&
      given_mark(lists, before->in(text)) != Mark::none) {
    return std::nullopt;
  }
  std::array<Word, kMaxNameWords> words;
  const std::size_t count = words_ahead(text, first, words);
  for (std::size_t n = std::min<std::size_t>(count, 4); n >= 2; --n) {
    if (n < count && words[n].capitalised()) continue;
    std::vector<std::string_view> parts;
    bool plain = true;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view part = words[i].in(text);
      if (i > 0 && (lists.common_word(part) || has_noun_ending(part))) {
        plain = false;
      }
      parts.push_back(part);
    }
    if (plain && reads_family_first(parts)) return person(first.begin, words[n - 1].end, 0.8);
  }
  return std::nullopt;
}

// Only blanks and line breaks between two offsets.
bool only_white_space(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') return false;
  }
  return true;
}

// "Herr Kreisbrandmeister Zöllner", "Herr Direktor Müller", "Frau Ministerin
// Schmied": a family name that is a common noun as well ("Zöllner", "Müller",
// "Schmied") is the name where it ends the words after a salutation and its
// offices, as it is right after the salutation ("Herr Müller"); no abstract
// noun or document ("Bescheid"), and a capitalised word after it ("Herr
// Vorsitzender Richter Dr. Lange") makes it one more office. A noun no list
// knows as a family name is none before an infinitive, where it is the
// object of a phrase ("Frau Ministerin Recht geben", "Dank sagen").
bool trade_noun_as_family_name(std::string_view text, const NameLists& lists,
                               const std::array<Word, kMaxNameWords>& words, std::size_t count) {
  const Word& word = words[0];
  if (!name_shaped(text, word) || (count > 1 && words[1].capitalised())) return false;
  const std::string_view w = word.in(text);
  if (is_greeting(w) || is_abbreviation_shaped(w) || is_street_word(w) || lists.role_noun(w)) return false;
  if (family_mark(lists, w) != Mark::none) return true;
  if (count > 1) {
    const std::string_view after = words[1].in(text);
    if (after.size() >= 4 && (after.ends_with("en") || after.ends_with("ern") || after.ends_with("eln"))) return false;
  }
  return lists.german_noun(w) && !has_noun_ending(w) && !is_title_noun(w) && lists.place(w) == Mark::none;
}

// "Frau Ermgard Rheine": after a salutation, a town that follows a word the
// lists do not know as a family name is that person's family name, where it
// ends the name; many family names are towns.
bool town_as_family_name(std::string_view text, const NameLists& lists, const std::array<Word, kMaxNameWords>& words,
                         std::size_t count) {
  if (count < 2 || (count > 2 && words[2].starts_upper) || !blank_gap(text, words[0].end, words[1].begin)) {
    return false;
  }
  const std::string_view town = words[1].in(text);
  if (!name_shaped(text, words[1]) || lists.place(town) == Mark::none || lists.common_word(town) ||
      lists.german_noun(town) || is_street_word(town) || is_area_word(town) || lists.role_noun(town)) {
    return false;
  }
  return family_mark(lists, words[0].in(text)) == Mark::none;
}

// Whether the end of `word` from its fourth letter on is a German noun
// ("Sanitärtechnik", "Autohaus"): a compound, no given name.
bool ends_in_noun(const NameLists& lists, std::string_view word) {
  constexpr std::size_t kShortestPart = 4;
  std::string part;
  for (std::size_t at = 3; at + kShortestPart <= word.size(); ++at) {
    const char c = word[at];
    if ((c & 0xC0) == 0x80 || c < 'a' || c > 'z') continue;  // a part starts at an ASCII lower-case letter
    part.assign(word.substr(at));
    part[0] = static_cast<char>(c - 'a' + 'A');
    if (lists.german_noun(part)) return true;
  }
  return false;
}

// "Hergen Gerdes fängt am 1. an": a capitalised word no list knows before a
// family name the lists know well is the person's given name, where the two
// stand as a name does: no article before them, no capitalised word after
// them, and the first no common word, noun, place or compound of a noun.
std::optional<Candidate> unlisted_given_name_at(std::string_view text, const NameLists& lists, const Word& first,
                                                const std::optional<Word>& before) {
  // A capital after one blank, asked before any list.
  if (first.end + 1 >= text.size() || text[first.end] != ' ') return std::nullopt;
  const char capital = text[first.end + 1];
  if ((capital < 'A' || capital > 'Z') && capital != '\xC3') return std::nullopt;
  WordCursor ahead(text, first.end);
  const std::optional<Word> family = ahead.next();
  if (!family || !family->capitalised() || !blank_gap(text, first.end, family->begin)) return std::nullopt;
  const std::string_view family_name = family->in(text);
  if (lists.family(family_name) != Mark::plain || lists.given(family_name) != Mark::none ||
      lists.place(family_name) != Mark::none || is_calendar_word(family_name)) {
    return std::nullopt;
  }
  if (const std::optional<Word> next = ahead.next(); next && next->starts_upper && blank_gap(text, family->end, next->begin)) {
    return std::nullopt;
  }
  const std::string_view word = first.in(text);
  if (word.size() < 3 || !could_be_name(text, lists, first) || lists.family(word) != Mark::none ||
      word.find('-') != std::string_view::npos || ends_in_noun(lists, word)) {
    return std::nullopt;
  }
  if (after_article(text, before, first)) return std::nullopt;
  return person(first.begin, family->end, 0.7);
}

// "Herr Tjark Ubben", "Herr Direktor Ahrensfeld", "Frau Dipl.-Kffr. Gesine
// Mauritz": after a salutation and its titles the words that could be parts
// of a name are the name, whether the lists know them or not. An office noun
// or a common noun is none ("Frau Kollegin", "Frau Schröder Zeit").
std::optional<Candidate> name_after_salutation(std::string_view text, const NameLists& lists,
                                               const std::array<Word, kMaxNameWords>& words, std::size_t count) {
  std::size_t taken = name_words(text, lists, words, count);
  if (taken == 0) {
    if (!trade_noun_as_family_name(text, lists, words, count)) return std::nullopt;
    taken = 1;
  }
  if (taken == 1 && town_as_family_name(text, lists, words, count)) taken = 2;
  // "Herr Eilert Mai": a month the lists know as a family name ends the name
  // of a given name they do not know, also where they know that given name as
  // a family name only (many given names of the north are family names too);
  // a salutation and a family name are never followed by a month alone.
  if (taken == 1 && taken < count && (taken + 1 >= count || !words[taken + 1].starts_upper) &&
      blank_gap(text, words[taken - 1].end, words[taken].begin) && calendar_family_name(text, lists, words[taken])) {
    ++taken;
  }
  if (english_street_follows(text, words[taken - 1].end)) return std::nullopt;
  // "Dr David\nBaltimore": a name that may go on in the next line is left
  // whole to the user rather than cut at the line's end.
  std::size_t after = words[taken - 1].end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\r')) ++after;
  if (after < text.size() && text[after] == '\n') {
    WordCursor ahead(text, after);
    const std::optional<Word> next = ahead.next();
    if (next && could_be_name(text, lists, *next) && only_white_space(text, after, next->begin)) return std::nullopt;
  }
  return person(words[0].begin, words[taken - 1].end, taken > 1 ? 0.85 : 0.6);
}

// "Kreisbrandmeister Folkmar Rieken", "Cllr Ashdown": after an office alone
// the words that could be a name are one where the lists know one of them
// as a name; a given name alone is none ("Bürgermeisterin Anna" is rare,
// "Direktor Mark" a word).
std::optional<Candidate> name_after_office(std::string_view text, const NameLists& lists,
                                           const std::array<Word, kMaxNameWords>& words, std::size_t count) {
  const std::size_t taken = name_words(text, lists, words, count);
  if (taken == 0) return std::nullopt;
  bool family = false;
  bool known = false;
  for (std::size_t i = 0; i < taken; ++i) {
    const std::string_view w = words[i].in(text);
    const bool family_name = family_mark(lists, w) == Mark::plain;
    family = family || family_name;
    known = known || family_name || given_mark(lists, w) == Mark::plain;
  }
  if (!known || (taken == 1 && !family)) return std::nullopt;
  return name_after_salutation(text, lists, words, count);
}

// "[08:41] Tjark: Moin!": the speaker of a chat or transcript line, after
// its time stamp and before a colon.
std::optional<Candidate> chat_speaker(std::string_view text, const NameLists& lists,
                                      const std::array<Word, kMaxNameWords>& words, std::size_t count) {
  const std::size_t taken = name_words(text, lists, words, count);
  if (taken == 0 || is_chat_role(words[0].in(text))) return std::nullopt;
  const std::size_t end = words[taken - 1].end;
  if (end >= text.size() || text[end] != ':') return std::nullopt;
  return person(words[0].begin, end, 0.75);
}

// Whether the words at [begin, end) stand in a list of names: a comma, "and",
// "und" or "&" before or after them ("R. Valeggi, I. Paprotny and C. McGray").
bool in_list_of_names(std::string_view text, std::size_t begin, std::size_t end) {
  auto joins = [](std::string_view word) { return word == "and" || word == "und" || word == "&"; };
  std::size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after < text.size() && (text[after] == ',' || text[after] == ';' || text[after] == '&')) return true;
  WordCursor ahead(text, end);
  if (const auto next = ahead.next(); next && blank_gap(text, end, next->begin) && joins(next->in(text))) return true;
  std::size_t at = begin;
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  if (at > 0 && (text[at - 1] == ',' || text[at - 1] == ';' || text[at - 1] == '&')) return true;
  const std::optional<Word> previous = word_before(text, begin);
  return previous && blank_gap(text, previous->end, begin) && joins(previous->in(text));
}

// "Ove und Marten" in "Hallo Wiebke, Ove und Marten kommen", "Ben" in
// "Hallo Anna und Ben,": a given name joined by "und", "and" or a comma to
// given names back to a greeting or the comma after its addressee.
bool in_greeted_names(std::string_view text, const NameLists& lists, const Word& first) {
  constexpr int kMostNames = 4;
  Word at = first;
  for (int step = 0; step < kMostNames; ++step) {
    std::size_t gap = at.begin;
    while (gap > 0 && (text[gap - 1] == ' ' || text[gap - 1] == '\t')) --gap;
    std::optional<Word> name;
    if (gap > 0 && text[gap - 1] == ',') {
      // After a comma only a plain given name: "Hallo Anna, Mark the box".
      if (step == 0 && given_mark(lists, first.in(text)) != Mark::plain) return false;
      name = word_before(text, gap - 1);
      if (name && name->end != gap - 1) return false;
    } else {
      const std::optional<Word> joiner = word_before(text, at.begin);
      if (!joiner || !blank_gap(text, joiner->end, at.begin)) return false;
      const std::string_view j = joiner->in(text);
      if (j != "und" && j != "and") return false;
      name = word_before(text, joiner->begin);
      if (name && !blank_gap(text, name->end, joiner->begin)) return false;
    }
    if (!name || !name->capitalised() || given_mark(lists, name->in(text)) == Mark::none) return false;
    if (after_greeting_comma(text, *name)) return true;
    const std::optional<Word> greeting = word_before(text, name->begin);
    if (greeting && blank_gap(text, greeting->end, name->begin) && ends_greeting(text, *greeting)) return true;
    at = *name;
  }
  return false;
}

// "Sehr geehrter Herr Wiard Leer,", "Guten Tag Okko Lingen,", "Dear Mr
// Thaddeus Juni,": the name-shaped words after a greeting (and its salutation
// and titles) up to the comma, "!" or line end that closes the greeting line
// are one person's name, also where its last word is a town, a month or a
// common word. Without a salutation the first word is a name the lists know
// or one that could be a name, and the last no common word that is neither a
// family name nor a place ("Dear Valued Customer,").
std::optional<Candidate> greeting_line_name(std::string_view text, const NameLists& lists,
                                            const std::array<Word, kMaxNameWords>& words, std::size_t count,
                                            bool salutation) {
  constexpr std::size_t kMostNames = 4;
  auto could_end_name = [&](const Word& word) {
    const std::string_view w = word.in(text);
    return word.capitalised() && word.end - word.begin >= 2 && !is_stop_word(w) && !is_title_word(w) &&
           !is_greeting(w) && !is_greeting_addressee(w) && !is_abbreviation_shaped(w) && !is_street_word(w) &&
           !is_area_word(w) && !in_salutation(text, lists, word);
  };
  if (count < 2 || !could_end_name(words[0]) || is_calendar_word(words[0].in(text))) return std::nullopt;
  std::size_t last = 0;
  std::size_t names = 1;
  for (std::size_t i = 1; i < count; ++i) {
    if (particle_in_name(text, words, i) && i + 1 < count) continue;
    if (!blank_gap(text, words[i - 1].end, words[i].begin) || !could_end_name(words[i]) || ++names > kMostNames) {
      return std::nullopt;
    }
    last = i;
  }
  if (last == 0) return std::nullopt;
  std::size_t after = words[last].end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after < text.size() && text[after] != ',' && text[after] != '!' && text[after] != '\n' && text[after] != '\r') {
    return std::nullopt;
  }
  if (!salutation) {
    const std::string_view head = words[0].in(text);
    const std::string_view tail = words[last].in(text);
    if (given_mark(lists, head) == Mark::none && family_mark(lists, head) == Mark::none &&
        !could_be_name(text, lists, words[0])) {
      return std::nullopt;
    }
    if (lists.common_word(tail) && family_mark(lists, tail) == Mark::none && lists.place(tail) == Mark::none) {
      return std::nullopt;
    }
  }
  return person(words[0].begin, words[last].end, 0.85);
}

// A person whose given name (or, after a label or an introduction, whose
// name) the lists know, starting at `first` with the cue `cue` before it.
std::optional<Candidate> listed_person_at(std::string_view text, const NameLists& lists, const Word& first,
                                          const std::optional<Word>& before, NameCue cue);

// A person's name at `first` as the cue before it and the lists make one.
std::optional<Candidate> person_after_cue(std::string_view text, const NameLists& lists, const Word& first,
                                          const std::optional<Word>& before, NameCue cue);

}  // namespace

namespace {

// The office before "a. D." ("außer Dienst") when `word` is its "D".
std::optional<Word> office_before_retired(std::string_view text, const Word& word) {
  if (text.substr(word.begin, word.end - word.begin) != "D" || word.end >= text.size() || text[word.end] != '.') {
    return std::nullopt;
  }
  const std::optional<Word> a = word_before(text, word.begin);
  if (!a || a->in(text) != "a" || a->end >= word.begin || text[a->end] != '.') return std::nullopt;
  if (a->end + 1 != word.begin && !blank_gap(text, a->end + 1, word.begin)) return std::nullopt;
  const std::optional<Word> office = word_before(text, a->begin);
  if (!office || !blank_gap(text, office->end, a->begin) || !office->capitalised()) return std::nullopt;
  return office;
}

}  // namespace

NameCue cue_before(std::string_view text, const NameLists& lists, const std::optional<Word>& before,
                   const Word& first) {
  if (!before || before->end >= first.begin) return NameCue::none;
  const std::string_view word = before->in(text);
  std::size_t gap = before->end;
  if (text[gap] == ':' && is_name_label(word)) {
    return blank_gap(text, gap + 1, first.begin) ? NameCue::label : NameCue::none;
  }
  if (text[gap] == '.') {
    ++gap;
    if (word == "gez" && blank_gap(text, gap, first.begin)) return NameCue::label;
  }
  if (!blank_gap(text, gap, first.begin)) return NameCue::none;
  if (ends_greeting(text, *before)) return NameCue::greeting;
  if (introduces_name(text, *before)) return NameCue::introduction;
  // "Ministerialrat a. D. Brinkhaus": "a. D." belongs to the office before it.
  const std::optional<Word> retired = office_before_retired(text, *before);
  bool office = false;
  if (in_salutation(text, lists, retired.value_or(*before), office)) return NameCue::salutation;
  return office ? NameCue::office : NameCue::none;
}

std::optional<Candidate> person_at(std::string_view text, const NameLists& lists, const Word& first,
                                   const std::optional<Word>& before) {
  if (is_initial(text, first)) {
    if (in_letter_abbreviation(text, first)) return std::nullopt;
    const NameCue cue = cue_before(text, lists, before, first);
    std::array<Word, kMaxNameWords> words;
    const std::size_t count = words_ahead(text, first, words);
    // "M. Schröder", "T. B. Allison": initials, then a family name.
    std::size_t family_at = 1;
    while (family_at < count && is_initial(text, words[family_at])) ++family_at;
    if (family_at < count && name_shaped(text, words[family_at])) {
      const Mark family = family_mark(lists, words[family_at].in(text));
      if (family != Mark::none)
        return person(first.begin, words[family_at].end, family == Mark::plain ? 0.8 : 0.7);
      // A family name no list knows: with two initials, after a salutation,
      // or in a list of names ("R. Valeggi, I. Paprotny and C. McGray").
      if (could_be_name(text, lists, words[family_at]) &&
          (family_at >= 2 || cue == NameCue::salutation ||
           in_list_of_names(text, first.begin, words[family_at].end))) {
        return person(first.begin, words[family_at].end, 0.7);
      }
    }
    // "Herr M.", "Herrn K. S.", "der Zeuge H.": initials alone after a
    // salutation or a party's role.
    const bool role = before && before->end < first.begin && is_party_role(before->in(text)) &&
                      blank_gap(text, before->end, first.begin);
    if (cue == NameCue::salutation || role) {
      std::size_t last = 0;
      while (last + 1 < count && is_initial(text, words[last + 1])) ++last;
      if (last + 1 == count || !name_shaped(text, words[last + 1])) return person(first.begin, words[last].end + 1, 0.6);
    }
    return std::nullopt;
  }
  if (!first.capitalised()) return capital_speaker_at(text, lists, first);
  if (after_name_particle(text, before, first)) return std::nullopt;
  if (auto family_first = family_first_at(text, lists, first, before)) return family_first;
  const NameCue cue = cue_before(text, lists, before, first);
  std::optional<Candidate> found = person_after_cue(text, lists, first, before, cue);
  if (cue != NameCue::greeting && cue != NameCue::salutation) return found;
  const GreetingBefore greeting = greeting_before(text, lists, first);
  if (greeting == GreetingBefore::none) return found;
  std::array<Word, kMaxNameWords> words;
  const std::size_t count = words_ahead(text, first, words);
  std::optional<Candidate> whole =
      greeting_line_name(text, lists, words, count, greeting == GreetingBefore::salutation);
  return whole && (!found || found->span.end < whole->span.end) ? whole : found;
}

namespace {

std::optional<Candidate> person_after_cue(std::string_view text, const NameLists& lists, const Word& first,
                                          const std::optional<Word>& before, NameCue cue) {
  if (first.end + 1 < text.size() && text[first.end] == ',') {
    if (auto inverted = family_name_first(text, lists, first, cue)) return inverted;
  }
  if (cue == NameCue::salutation || cue == NameCue::office || after_time_stamp(text, first.begin)) {
    std::array<Word, kMaxNameWords> words;
    const std::size_t count = words_ahead(text, first, words);
    if (cue == NameCue::none) return chat_speaker(text, lists, words, count);
    // A name the lists know whole ("Frau Anna Maria Schröder") is taken as
    // they make it; else the words that could be a name.
    if (auto listed = listed_person_at(text, lists, first, before, cue)) return listed;
    if (cue == NameCue::office) return name_after_office(text, lists, words, count);
    return name_after_salutation(text, lists, words, count);
  }
  return listed_person_at(text, lists, first, before, cue);
}

std::optional<Candidate> listed_person_at(std::string_view text, const NameLists& lists, const Word& first,
                                          const std::optional<Word>& before, NameCue cue) {
  const Mark given = given_mark(lists, first.in(text));
  if (given == Mark::none) {
    if (auto single = single_name_after_cue(text, lists, first, before, cue)) return single;
    if (cue == NameCue::none) {
      if (auto unlisted = unlisted_given_name_at(text, lists, first, before)) return unlisted;
    }
  }
  // Without a given name only a label ("Name:", "gez.") or an introduction
  // ("My name is") makes a name.
  if (given == Mark::none && (!before || before->end >= text.size() ||
                              (text[before->end] != ':' && text[before->end] != '.' &&
                               !may_introduce(before->in(text))))) {
    return std::nullopt;
  }
  const bool labelled = cue == NameCue::label || cue == NameCue::introduction;
  if (given == Mark::none && !labelled) return std::nullopt;
  // After an introduction a common word tells what someone is ("I am Very Happy").
  if (given == Mark::none && cue == NameCue::introduction && lists.common_word(first.in(text))) return std::nullopt;
  if (!name_shaped(text, first)) return std::nullopt;

  std::array<Word, kMaxNameWords> words;
  const std::size_t count = words_ahead(text, first, words);
  if (given != Mark::none) {
    // "West Bengal", "Lake Arenal", "Mauna Loa": a compass point, a lake or a
    // mountain that is a given name too opens the name of a place, not of a person.
    if (cue == NameCue::none && is_place_opener(first.in(text))) return std::nullopt;
    for (std::size_t last = count - 1; last >= 1; --last) {
      if (!name_shaped(text, words[last]) &&
          ((last + 1 < count && words[last + 1].starts_upper) || (given != Mark::plain && cue == NameCue::none) ||
           !calendar_family_name(text, lists, words[last]))) {
        continue;
      }
      bool particle = false;
      bool middle_ok = true;
      for (std::size_t i = 1; i < last && middle_ok; ++i) {
        if (particle_in_name(text, words, i)) {
          particle = true;
        } else {
          // "Gala de Luxe Nacht": after a given name that is a common word
          // too, the particles lead to the family name, not to more given
          // names ("Maria de Lourdes Silva" has a given name of its own).
          middle_ok = (is_initial(text, words[i]) ||
                       (name_shaped(text, words[i]) && given_mark(lists, words[i].in(text)) != Mark::none)) &&
                      (!particle || given == Mark::plain);
        }
      }
      if (!middle_ok) continue;
      const double confidence = full_name_confidence(text, lists, given, words[last], particle, cue);
      if (confidence > 0) {
        if ((cue == NameCue::none && area_follows(text, words[last].end)) ||
            english_street_follows(text, words[last].end)) {
          return std::nullopt;
        }
        return person(first.begin, words[last].end, confidence);
      }
    }
    // A given name alone after a greeting or a label: "Dear Anna,".
    // Not after "I am", which far more often says what someone is ("I am German").
    const bool said_who = cue != NameCue::introduction ||
                          (given == Mark::plain && before->in(text) != "am" && before->in(text) != "I'm" &&
                           before->in(text) != "bin");
    // "Rebecca here.", "Lieber Herr Pahl, Jörn und ich": a speaker, and a
    // name after the comma that closes a greeting's addressee.
    if (count > 1 && name_shaped(text, words[1])) return std::nullopt;
    const bool speaks = (given == Mark::plain && (speaker_follows(text, first.end) || after_greeting_comma(text, first))) ||
                        in_greeted_names(text, lists, first);
    if (((cue == NameCue::greeting || labelled) && said_who) || speaks) return person(first.begin, first.end, 0.75);
    return std::nullopt;
  }
  // After a label, any name-shaped words: "Kontoinhaber: Aylin Yılmaz"; an
  // office after it is a cue of its own ("Anwesend: Beigeordnete Imke Sievers").
  if (lists.role_noun(first.in(text)) || is_english_office(first.in(text))) return std::nullopt;
  std::size_t last = 0;
  bool known = lists.family(first.in(text)) != Mark::none;
  for (std::size_t i = 1; i < count && i < 4; ++i) {
    if (particle_in_name(text, words, i)) continue;
    if (!name_shaped(text, words[i]) || lists.common_word(words[i].in(text))) break;
    last = i;
    known = known || lists.family(words[i].in(text)) != Mark::none || lists.given(words[i].in(text)) != Mark::none;
  }
  if (last == 0 && !known) return std::nullopt;
  return person(first.begin, words[last].end, known ? 0.85 : 0.7);
}

}  // namespace

std::vector<Candidate> signature_after(std::string_view text, const NameLists& lists, const Word& closing) {
  // The closing formula ends its line.
  std::size_t at = closing.end;
  while (at < text.size() && (text[at] == ',' || text[at] == '.' || text[at] == '!' || text[at] == ' ')) ++at;
  if (at >= text.size() || (text[at] != '\n' && text[at] != '\r')) return {};
  // Skip to the first line with text, at most three lines down.
  std::size_t line = at;
  for (int breaks = 0; line < text.size(); ++line) {
    const char c = text[line];
    if (c == '\n' && ++breaks > 4) return {};
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t') break;
  }
  std::size_t line_end = text.find('\n', line);
  if (line_end == std::string_view::npos) line_end = text.size();
  // "i.A.", "i. V.", "ppa.", "gez." before the name.
  for (std::string_view prefix : {"i.A.", "i. A.", "i.V.", "i. V.", "ppa.", "gez.", "pp."}) {
    if (text.compare(line, prefix.size(), prefix) == 0) {
      line += prefix.size();
      break;
    }
  }
  // The names of the line, one after the other where "und", "and" or "&"
  // joins them ("Jannes und Frauke").
  std::vector<Candidate> signers;
  WordCursor cursor(text, line);
  std::optional<Word> first;
  std::optional<Word> last;
  bool known = false;
  Mark given = Mark::none;
  int names = 0;
  // A name of one word no list knows counts beside a name the lists know
  // ("Merle und Okke"): whether each so far is sure, and whether one is known.
  std::vector<bool> sure;
  bool any_known = false;
  auto close_name = [&] {
    if (!first) return false;
    if (!known && names < 2 && !could_be_name(text, lists, *first)) return false;
    const double confidence = given == Mark::plain && names >= 2 ? 0.9 : known ? 0.85 : 0.7;
    signers.push_back(person(first->begin, last->end, confidence));
    sure.push_back(known || names >= 2);
    any_known = any_known || known;
    first.reset();
    known = false;
    given = Mark::none;
    names = 0;
    return true;
  };
  while (auto word = cursor.next()) {
    if (word->begin >= line_end) break;
    const std::string_view w = word->in(text);
    if (first && blank_gap(text, last->end, word->begin) && (w == "und" || w == "and")) {
      if (!close_name()) return {};
      continue;
    }
    if (first && last->end + 3 == word->begin && text.compare(last->end, 3, " & ") == 0 && !close_name()) return {};
    if (!first && (is_title_word(w) || is_joined_abbreviation(text, *word))) continue;
    if (first && is_particle(text, *word)) continue;
    if (!name_shaped(text, *word) || ++names > 4) return {};
    if (!first) {
      first = word;
      given = given_mark(lists, w);
    }
    const bool name = given_mark(lists, w) != Mark::none || lists.family(w) != Mark::none;
    if (!name && lists.common_word(w)) return {};  // "Managing Director", "Ihr Kundenservice"
    known = known || name;
    last = word;
    // The name ends the line or a comma follows it ("Jonas Weber, Geschäftsführer").
    if (last->end < text.size() && text[last->end] == ',') break;
  }
  if (!last) return {};
  for (std::size_t i = last->end; i < text.size() && text[i] != ',' && text[i] != '\n'; ++i) {
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return {};
  }
  if (!close_name()) return {};
  for (const bool one_sure : sure) {
    if (!one_sure && (signers.size() < 2 || !any_known)) return {};
  }
  return signers;
}

namespace {

// The confidence of a name the user confirmed or marked in another document.
constexpr double kKeptName = 1.0;

// The family name a person's name found or kept with `confidence` lets count
// alone ("Hildegard Quastenberg" makes "Quastenberg" one), if any.
std::optional<std::string_view> learnt_family_name(std::string_view span, double confidence, const NameLists& lists) {
  WordCursor cursor(span);
  std::optional<Word> last;
  std::size_t words = 0;
  while (auto word = cursor.next()) {
    last = word;
    ++words;
  }
  if (!last) return std::nullopt;
  // "Allison, Timothy B.", "Nguyen Van An": the family name stands first.
  if (words >= 2) {
    WordCursor from_start(span);
    const std::optional<Word> head = from_start.next();
    if (head && head->end < span.size() && span[head->end] == ',') last = head;
    else if (head && is_family_first_surname(head->in(span))) {
      std::vector<std::string_view> parts;
      WordCursor all(span);
      while (auto word = all.next()) parts.push_back(word->in(span));
      if (reads_family_first(parts)) return head->in(span);
    }
  }
  // A name of one word counts only when it is certain (kept by the user).
  if ((words < 2 && confidence < kKeptName) || !last->capitalised() || last->end - last->begin < 3) {
    return std::nullopt;
  }
  const std::string_view family = last->in(span);
  // A given name the lists know well before a word they do not: "Hildegard
  // Quastenberg" makes "Quastenberg" a family name of this text.
  WordCursor from_start(span);
  const std::optional<Word> head = from_start.next();
  const bool given_first = head && head->end < last->begin && given_mark(lists, head->in(span)) == Mark::plain;
  // A word the lists do not know as a family name counts only when it is
  // no common word, German noun or abbreviation ("Rückfragen", "RdNr"):
  // every later use of it would be taken for the person.
  const bool no_word = !lists.common_word(family) && !lists.german_noun(family) && !is_abbreviation_shaped(family);
  const bool unknown_but_name = no_word && !has_noun_ending(family) && lists.place(family) != Mark::plain &&
                                !is_street_word(family);
  if (words < 2) {
    // A single word the user kept as a person ("Frau Quedenfeld" in another
    // letter) is a family name when it is no word of the language.
    if (family_mark(lists, family) == Mark::plain || unknown_but_name) return family;
    return std::nullopt;
  }
  // A sure name teaches its family name even where it is a word too ("Ute
  // Kammer"): such a name counts alone only with a cue (see learnt_name_cues.hpp).
  const bool sure_word = confidence >= 0.85 && !is_abbreviation_shaped(family) && !has_noun_ending(family);
  if (family_mark(lists, family) != Mark::none || sure_word || (given_first && unknown_but_name)) {
    return family;
  }
  return std::nullopt;
}

}  // namespace

void add_family_name_mentions(std::string_view text, const NameLists& lists, std::vector<Candidate>& found,
                              unsigned threads, const std::vector<KeptPerson>& kept_people) {
  std::unordered_set<std::string_view, WordHash> family_names;
  std::unordered_set<std::string_view, WordHash> particled;
  auto learn = [&](std::string_view span, double confidence) {
    const auto family = learnt_family_name(span, confidence, lists);
    if (!family) return;
    family_names.insert(*family);
    const std::optional<Word> previous = word_before(span, static_cast<std::size_t>(family->data() - span.data()));
    if (previous && is_particle(span, *previous)) particled.insert(*family);
  };
  for (const Candidate& candidate : found) {
    // Only names the lists back: a family name they know, or strong evidence.
    if (candidate.pii_type != kPerson || candidate.confidence < 0.6) continue;
    learn(text.substr(candidate.span.begin, candidate.span.end - candidate.span.begin), candidate.confidence);
  }
  // The people of the project's other documents, each as sure as it is there.
  for (const KeptPerson& kept : kept_people) learn(kept.name, kept.confidence);
  if (family_names.empty()) return;
  // The table looks the names up in one buffer of their own: some come from
  // other documents.
  std::string names;
  for (std::string_view name : family_names) names.append(name);
  WordTable known(names, family_names.size());
  for (std::size_t at = 0; std::string_view name : family_names) {
    known.insert(std::string_view(names).substr(at, name.size()),
                 needs_person_cue(lists, name) ? Mark::common_word : Mark::plain);
    at += name.size();
  }
  // Whole names already found, in text order: a mention inside one adds nothing.
  std::vector<ByteSpan> people;
  for (const Candidate& candidate : found) {
    if (candidate.pii_type == kPerson) people.push_back(candidate.span);
  }
  std::sort(people.begin(), people.end(), [](ByteSpan a, ByteSpan b) { return a.begin < b.begin; });
  // The text in parts that end at a blank or a line break, searched side by
  // side; their mentions are joined in text order.
  std::vector<std::size_t> bounds{0};
  const std::size_t parts = std::max(1u, threads);
  for (std::size_t k = 1; k < parts; ++k) {
    std::size_t at = std::max(bounds.back(), text.size() * k / parts);
    while (at < text.size() && text[at] != ' ' && text[at] != '\n') ++at;
    if (at < text.size()) bounds.push_back(at);
  }
  bounds.push_back(text.size());
  std::vector<std::vector<Candidate>> mentions(bounds.size() - 1);
  run_tasks(mentions.size(), threads, [&](std::size_t k) {
    add_mentions_between(text, lists, known, particled, people, bounds[k], bounds[k + 1], mentions[k]);
  });
  std::size_t more = 0;
  for (const auto& part : mentions) more += part.size();
  found.reserve(found.size() + more);
  for (const auto& part : mentions) found.insert(found.end(), part.begin(), part.end());
}

}  // namespace veskor::backend::detection::gazetteer

namespace veskor::backend::detection::gazetteer {

void trim_genitives(std::string_view text, const NameLists& lists, std::vector<Candidate>& found) {
  auto last_word = [&](const Candidate& candidate) -> std::optional<Word> {
    WordCursor cursor(text, candidate.span.begin);
    std::optional<Word> last;
    while (auto word = cursor.next()) {
      if (word->end > candidate.span.end) break;
      last = word;
    }
    return last;
  };
  // The family names of the people found, as written without an ending.
  std::unordered_set<std::string_view, WordHash> names;
  for (const Candidate& candidate : found) {
    if (candidate.pii_type != kPerson) continue;
    if (const auto last = last_word(candidate)) names.insert(last->in(text));
  }
  for (Candidate& candidate : found) {
    if (candidate.pii_type != kPerson) continue;
    const auto last = last_word(candidate);
    if (!last || last->end != candidate.span.end) continue;
    const std::string_view word = last->in(text);
    if (word.size() < 4 || word.back() != 's') continue;
    const char before_s = word[word.size() - 2];
    if (before_s == 's' || before_s == 'x' || before_s == 'z') continue;
    const std::string_view stem = word.substr(0, word.size() - 1);
    if (lists.family(stem) == Mark::none && !names.contains(stem)) continue;
    // A genitive stands before the noun it qualifies: "Frau Schröders Teamleiter".
    WordCursor ahead(text, last->end);
    const std::optional<Word> next = ahead.next();
    if (!next || !blank_gap(text, last->end, next->begin)) continue;
    // A word the lists know as a name of its own ("Sommers") is the genitive
    // only of a person the text names whole and before a noun: "Hedwig
    // Sommer ... Frau Sommers Antrag".
    if ((lists.family(word) != Mark::none || lists.given(word) != Mark::none) &&
        (!names.contains(stem) || !next->capitalised())) {
      continue;
    }
    --candidate.span.end;
  }
}

}  // namespace veskor::backend::detection::gazetteer
