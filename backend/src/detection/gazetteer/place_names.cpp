#include "detection/gazetteer/place_names.hpp"

#include "detection/gazetteer/context_words.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

constexpr std::size_t kMaxPlaceWords = 6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A postcode right before `at`, then blanks: five digits ("50668 Köln",
// "D-50668 Köln"), or four at the start of a line or after "A-"/"CH-"
// ("8001 Zürich"); a year such as "2003" inside a sentence is none.
bool after_postcode(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (end == at) return false;
  std::size_t begin = end;
  while (begin > 0 && is_digit(text[begin - 1]) && end - begin < 6) --begin;
  const std::size_t digits = end - begin;
  const char c = begin == 0 ? '\n' : text[begin - 1];
  if (digits == 5) return c == '\n' || c == ' ' || c == '\t' || c == ',' || c == '(' || (c == '-' && begin >= 2 && text[begin - 2] == 'D');
  if (digits != 4) return false;
  if (c == '\n') return true;
  return c == '-' && begin >= 2 && (text[begin - 2] == 'A' || text.substr(0, begin).ends_with("CH-"));
}

// The longest listed name that starts at `first`: several words joined by one
// space each, or the word itself.
Mark longest_place(std::string_view text, const NameLists& lists, const Word& first, std::size_t& end) {
  Mark mark = Mark::none;
  end = first.end;
  const std::string_view word = first.in(text);
  if (lists.starts_long_place(word)) {
    WordCursor ahead(text, first.end);
    std::size_t last_end = first.end;
    for (std::size_t words = 1; words < kMaxPlaceWords; ++words) {
      const auto next = ahead.next();
      if (!next || next->begin != last_end + 1 || text[last_end] != ' ') break;
      last_end = next->end;
      const Mark found = lists.place(text.substr(first.begin, last_end - first.begin));
      if (found != Mark::none) {
        mark = found;
        end = last_end;
      }
    }
    if (mark != Mark::none) return mark;
  }
  mark = lists.place(word);
  if (mark == Mark::none) {
    // "Berlin-Mitte", "Frankfurt-Höchst": a district of a listed city.
    const std::size_t dash = word.find('-');
    if (dash != std::string_view::npos && lists.place(word.substr(0, dash)) == Mark::plain) mark = Mark::common_word;
  }
  return mark;
}

// "Freiburg im Breisgau", "Weil am Rhein", "Bad Homburg vor der Höhe": a
// listed place with its river, region or height after it. Answers the end of
// that longer name, or `end` when none follows.
std::size_t with_region(std::string_view text, std::size_t end) {
  for (const std::string_view link : {" im ", " am ", " an der ", " vor der ", " ob der "}) {
    if (text.substr(end, link.size()) != link) continue;
    const std::size_t begin = end + link.size();
    WordCursor after(text, begin);
    const auto region = after.next();
    if (region && region->begin == begin && is_place_region(region->in(text))) {
      return region->end;
    }
  }
  return end;
}

// Articles, possessives and adjectives of time of a genitive after a noun
// ("Ende der Probezeit", "Mitte des Jahres", "Sinn dieser Regel", "Mitte
// nächster Woche", "Ende letzten Jahres").
bool is_genitive_article(std::string_view word) {
  for (const std::string_view article : {"der", "des", "dieser", "dieses", "eines", "einer", "meiner", "meines",
                                         "seiner", "seines", "ihrer", "ihres", "unserer", "unseres", "jeder", "jedes",
                                         "nächster", "nächsten", "letzter", "letzten", "kommender", "kommenden",
                                         "vergangener", "vergangenen", "voriger", "vorigen", "diesen"}) {
    if (word == article) return true;
  }
  return false;
}

// Whether the capitalised word before `end` heads a phrase of a common noun
// rather than naming a place: a month, weekday or year after it ("bis Mitte
// März", "Ende 2025"), a genitive ("Nach Ende der Probezeit"), or, for a name
// that is also a common word, another word joined to it that is no name ("Aus
// Sinn und Zweck"; "aus Essen und Bochum" stays a place).
bool heads_a_noun_phrase(std::string_view text, const NameLists& lists, std::size_t end, Mark mark) {
  if (end + 1 >= text.size() || text[end] != ' ') return false;
  if (end + 5 <= text.size() && (text.substr(end + 1, 2) == "19" || text.substr(end + 1, 2) == "20") &&
      is_digit(text[end + 3]) && is_digit(text[end + 4]) && (end + 5 == text.size() || !is_digit(text[end + 5]))) {
    return true;
  }
  WordCursor after(text, end);
  const auto next = after.next();
  if (!next || next->begin != end + 1) return false;
  const std::string_view word = next->in(text);
  if (is_calendar_word(word) || is_genitive_article(word)) return true;
  if (mark != Mark::common_word) return false;
  // "Nach Ende von Umbau und Abnahme", "Ende vom Lied".
  if (word == "von" || word == "vom") return true;
  if (word != "und" && word != "oder") return false;
  const auto joined = after.next();
  if (!joined || !joined->capitalised() || !blank_gap(text, next->end, joined->begin)) return false;
  const std::string_view other = joined->in(text);
  return lists.place(other) == Mark::none && lists.given(other) == Mark::none && lists.family(other) == Mark::none;
}

}  // namespace

std::optional<Candidate> place_at(std::string_view text, const NameLists& lists, const Word& first,
                                  const std::optional<Word>& before) {
  const std::string_view word = first.in(text);
  // Country abbreviations written in capitals.
  if (word == "USA" || word == "UK" || word == "BRD") {
    return Candidate{ByteSpan{first.begin, first.end}, "LOCATION", 0.8};
  }
  if (!first.capitalised()) return std::nullopt;
  std::size_t end = first.end;
  const Mark mark = longest_place(text, lists, first, end);
  if (mark == Mark::none || is_stop_word(word) || is_calendar_word(word)) return std::nullopt;
  if (mark == Mark::plain) end = with_region(text, end);
  // "San Deigo": a saint's title or a compass point before a capitalised
  // word opens a longer name than the list holds; the first word alone would
  // end inside it.
  if (end == first.end && is_place_opener(word)) {
    WordCursor ahead(text, end);
    const auto next = ahead.next();
    if (next && next->capitalised() && blank_gap(text, end, next->begin)) return std::nullopt;
  }
  // "Prince Albert Road", "London Road": a street named after a place.
  {
    WordCursor ahead(text, end);
    const auto next = ahead.next();
    if (next && blank_gap(text, end, next->begin) && is_english_street_type(next->in(text))) return std::nullopt;
  }
  // "Am Weidenbach 2-4": a street named after a place.
  if (before && is_street_opener(before->in(text)) && end + 1 < text.size() && text[end] == ' ' &&
      text[end + 1] >= '0' && text[end + 1] <= '9') {
    return std::nullopt;
  }
  // "Die Stadt Münster untersagte ...": the town's administration acts, an
  // organisation that carries the place's name.
  if (before && is_local_authority_word(before->in(text)) && blank_gap(text, before->end, first.begin)) {
    return Candidate{ByteSpan{before->begin, end}, "ORGANIZATION", 0.8};
  }
  const bool after_preposition =
      before && is_place_preposition(before->in(text)) && blank_gap(text, before->end, first.begin);
  // "Lyon, France", "Cardiff, Wales": the country or region after its town.
  const bool after_town = before && text.substr(before->end, first.begin - before->end) == ", " &&
                          before->capitalised() && lists.place(before->in(text)) == Mark::plain;
  const bool postcode = after_postcode(text, first.begin);
  // A capital letter is all a common noun shares with a place.
  if (!postcode && heads_a_noun_phrase(text, lists, end, mark)) return std::nullopt;
  double confidence = 0.0;
  if (postcode) confidence = 0.85;
  else if (mark == Mark::plain) confidence = after_preposition ? 0.85 : 0.8;
  else if (after_preposition || after_town) confidence = 0.65;
  if (confidence <= 0) return std::nullopt;
  return Candidate{ByteSpan{first.begin, end}, "LOCATION", confidence};
}

}  // namespace veskor::backend::detection::gazetteer
