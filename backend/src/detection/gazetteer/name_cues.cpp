#include "detection/gazetteer/name_cues.hpp"

#include <algorithm>

#include <optional>

#include "detection/gazetteer/context_words.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

constexpr int kMostTitles = 6;

bool is_vowel_byte(char c) {
  switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y':
      return true;
    default:
      // Letters outside ASCII ("ä", "é", "ő") are vowels far more often than not.
      return static_cast<unsigned char>(c) >= 0x80;
  }
}

bool is_upper_ascii(char c) { return c >= 'A' && c <= 'Z'; }

// The word before `word` when only blanks, or the period of an abbreviation
// and blanks, or a title's ".-" stand between them.
std::optional<Word> title_before(std::string_view text, const Word& word) {
  std::optional<Word> previous = word_before(text, word.begin);
  if (!previous || previous->end >= word.begin) return std::nullopt;
  std::size_t gap = previous->end;
  if (text[gap] == '.') ++gap;
  if (gap + 1 == word.begin && text[gap] == '-') return previous;
  if (gap == word.begin || blank_gap(text, gap, word.begin)) return previous;
  return std::nullopt;
}

// Only blanks between the line's start (or the text's) and `at`.
bool starts_line(std::string_view text, std::size_t at) {
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
}

bool line_break_between(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] == '\n' || text[i] == '\r') return true;
  }
  return false;
}

}  // namespace

bool is_joined_abbreviation(std::string_view text, const Word& word) {
  return word.begin > 0 && text[word.begin - 1] == '-' && word.end < text.size() && text[word.end] == '.';
}

bool in_salutation(std::string_view text, const NameLists& lists, const Word& word) {
  bool office = false;
  return in_salutation(text, lists, word, office);
}

bool in_salutation(std::string_view text, const NameLists& lists, const Word& word, bool& office) {
  office = false;
  // Every title, office and role starts with a capital but the abbreviations
  // of a degree ("Dr. med.", "Dr. rer. nat."), which stand after one.
  if (!word.starts_upper) {
    const std::string_view written = word.in(text);
    return written == "med" || written == "jur" || written == "rer" || written == "nat";
  }
  Word at = word;
  for (int step = 0; step < kMostTitles; ++step) {
    const std::string_view written = at.in(text);
    if (is_title_word(written) || is_english_office(written)) return true;
    const bool role = lists.role_noun(written);
    if (!role && !is_joined_abbreviation(text, at)) return false;
    if (step == 0) office = role;
    const std::optional<Word> previous = title_before(text, at);
    if (!previous) return false;
    at = *previous;
  }
  return false;
}

namespace {

// A lower-case letter with its period: "z." of "z. B.", "a." of "u. a.".
bool lower_letter_abbreviation(std::string_view text, const Word& word) {
  return word.single_letter && !word.starts_upper && word.end < text.size() && text[word.end] == '.';
}

}  // namespace

bool in_letter_abbreviation(std::string_view text, const Word& initial) {
  // "z. B." fits in a few bytes: only they are read, so a long run without
  // blanks ("A.A.A.…", a hex dump) costs the same for every initial in it.
  constexpr std::size_t kReach = 16;
  bool blank_near = initial.begin < kReach;
  for (std::size_t i = initial.begin; !blank_near && i > 0 && initial.begin - i < kReach; --i) {
    const char c = text[i - 1];
    blank_near = c == ' ' || c == '\n' || c == '\t' || c == '\r';
  }
  if (blank_near) {
    if (const std::optional<Word> previous = word_before(text, initial.begin);
        previous && lower_letter_abbreviation(text, *previous) &&
        (previous->end + 1 == initial.begin || blank_gap(text, previous->end + 1, initial.begin))) {
      return true;
    }
  }
  // "i. S. d.", "A. d. R.": a lower-case letter with its period after it. A
  // word cut off at the reach has no period after it in the view, so it
  // never counts.
  const std::string_view near = text.substr(0, std::min(text.size(), initial.end + kReach));
  WordCursor ahead(near, initial.end);
  const std::optional<Word> next = ahead.next();
  return next && lower_letter_abbreviation(near, *next) &&
         (initial.end + 1 == next->begin || blank_gap(near, initial.end + 1, next->begin));
}

bool is_abbreviation_shaped(std::string_view word) {
  std::size_t part = 0;
  while (part < word.size()) {
    std::size_t end = part + 1;
    while (end < word.size() && !is_upper_ascii(word[end])) ++end;
    const std::string_view piece = word.substr(part, end - part);
    bool vowel = false;
    for (const char c : piece) vowel = vowel || is_vowel_byte(c);
    if (!vowel && piece != "Mc") return true;
    part = end;
  }
  return false;
}

namespace {

bool after_comma_of(std::string_view text, const Word& first, bool second_greetings);

// A greeting that opens its line or its sentence ("Hallo", "Guten Morgen").
bool ends_first_greeting(std::string_view text, const Word& word) {
  const std::string_view written = word.in(text);
  if (is_greeting(written)) return true;
  const bool german_time = written == "Morgen" || written == "Tag" || written == "Abend";
  const bool english_time = written == "morning" || written == "afternoon" || written == "evening" ||
                            written == "Morning" || written == "Afternoon" || written == "Evening";
  if (written != "Gott" && !german_time && !english_time) return false;
  // "Morning Hugo,", "Abend Jörn,": the time of day alone opens a line.
  if (word.starts_upper && written != "Gott" && written != "Tag" && starts_line(text, word.begin)) return true;
  const std::optional<Word> previous = word_before(text, word.begin);
  if (!previous || !blank_gap(text, previous->end, word.begin)) return false;
  const std::string_view first = previous->in(text);
  if (written == "Gott") return first == "Grüß" || first == "Grüss";
  if (german_time) return first == "Guten";
  return first == "Good";
}

}  // namespace

bool ends_greeting(std::string_view text, const Word& word) {
  if (ends_first_greeting(text, word)) return true;
  // "Liebe Hilke, lieber Onno,": a second greeting of the line after the
  // comma of the first one's addressee (only the first one is looked for, so
  // a long row of them costs each one the same few words).
  const std::string_view written = word.in(text);
  return (written == "lieber" || written == "liebe" || written == "dear") && after_comma_of(text, word, false);
}

namespace {

// "Sehr geehrter" before "Herr Wang,": the formal greeting of a letter, which
// greets by salutation and name only (so it is no cue before a name alone:
// "Sehr geehrte Damen und Herren").
bool ends_formal_greeting(std::string_view text, const Word& word) {
  const std::string_view written = word.in(text);
  if (written != "geehrte" && written != "geehrter" && written != "geehrten") return false;
  const std::optional<Word> previous = word_before(text, word.begin);
  if (!previous || !blank_gap(text, previous->end, word.begin)) return false;
  return previous->in(text) == "Sehr" || previous->in(text) == "sehr";
}

}  // namespace

GreetingBefore greeting_before(std::string_view text, const NameLists& lists, const Word& first) {
  std::optional<Word> at = title_before(text, first);
  for (int step = 0; at && step <= kMostTitles; ++step) {
    if (ends_greeting(text, *at) || ends_formal_greeting(text, *at)) {
      return step == 0 ? GreetingBefore::greeting : GreetingBefore::salutation;
    }
    if (!in_salutation(text, lists, *at)) return GreetingBefore::none;
    at = title_before(text, *at);
  }
  return GreetingBefore::none;
}

bool after_greeting_comma(std::string_view text, const Word& first) { return after_comma_of(text, first, true); }

namespace {

bool after_comma_of(std::string_view text, const Word& first, bool second_greetings) {
  std::size_t at = first.begin;
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  if (at == 0 || text[at - 1] != ',') return false;
  std::optional<Word> word = word_before(text, at - 1);
  // The addressee: up to four capitalised words or titles back to the greeting.
  for (int step = 0; word && step < 5; ++step) {
    if (line_break_between(text, word->end, first.begin)) return false;
    if ((second_greetings ? ends_greeting(text, *word) : ends_first_greeting(text, *word)) ||
        ends_formal_greeting(text, *word)) {
      return true;
    }
    if (!word->starts_upper) return false;
    word = word_before(text, word->begin);
  }
  return false;
}

}  // namespace

bool speaker_follows(std::string_view text, std::size_t end) {
  // "am", "here", "hier", "speaking", "calling": the first letter after the
  // blanks is asked before the word (a no-break space is looked past).
  std::size_t at = end;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size()) return false;
  const char lead = text[at];
  if (lead != 'a' && lead != 'h' && lead != 's' && lead != 'c' && lead != '\xC2') return false;
  WordCursor ahead(text, end);
  const std::optional<Word> next = ahead.next();
  if (!next || !blank_gap(text, end, next->begin)) return false;
  const std::string_view word = next->in(text);
  std::size_t after = next->end;
  if (word == "am") {
    // "Hauke am Apparat"
    const std::optional<Word> then = ahead.next();
    if (!then || !blank_gap(text, next->end, then->begin) || then->in(text) != "Apparat") return false;
    after = then->end;
  } else if (word != "here" && word != "hier" && word != "speaking" && word != "calling") {
    return false;
  }
  if (after >= text.size()) return true;
  const char c = text[after];
  return c == '.' || c == ',' || c == '!' || c == ';' || c == ':' || c == '\n' || c == '\r' || c == ' ';
}

bool ends_speaker_phrase(std::string_view text, const Word& word) {
  const std::string_view written = word.in(text);
  if (written != "ist" && written != "spricht") return false;
  const std::optional<Word> previous = word_before(text, word.begin);
  if (!previous || !blank_gap(text, previous->end, word.begin)) return false;
  return previous->in(text) == "hier" || previous->in(text) == "Hier";
}

bool after_time_stamp(std::string_view text, std::size_t begin) {
  // A time stamp and what surrounds it take few bytes: the walk back is short.
  constexpr std::size_t kLongestStamp = 24;
  // It ends in a digit or a bracket, before blanks and a dash: asked first.
  std::size_t end = begin;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '-')) --end;
  if (end == 0) return false;
  const char last = text[end - 1];
  if ((last < '0' || last > '9') && last != ']' && last != ')') return false;
  std::size_t line = begin;
  while (line > 0 && text[line - 1] != '\n' && text[line - 1] != '\r') {
    if (begin - line >= kLongestStamp) return false;
    --line;
  }
  std::size_t at = line;
  auto skip_blanks = [&] {
    while (at < begin && (text[at] == ' ' || text[at] == '\t')) ++at;
  };
  auto digits = [&](std::size_t least, std::size_t most) {
    std::size_t count = 0;
    while (at < begin && count < most && text[at] >= '0' && text[at] <= '9') {
      ++at;
      ++count;
    }
    return count >= least;
  };
  skip_blanks();
  const bool bracket = at < begin && (text[at] == '[' || text[at] == '(');
  if (bracket) ++at;
  if (!digits(1, 2) || at >= begin || text[at] != ':') return false;
  ++at;
  if (!digits(2, 2)) return false;
  if (at < begin && text[at] == ':') {
    ++at;
    if (!digits(2, 2)) return false;
  }
  if (bracket) {
    if (at >= begin || (text[at] != ']' && text[at] != ')')) return false;
    ++at;
  }
  skip_blanks();
  if (at < begin && text[at] == '-') {
    ++at;
    skip_blanks();
  }
  return at == begin && at > line;
}

}  // namespace veskor::backend::detection::gazetteer
