#include "detection/gazetteer/capital_speakers.hpp"

#include <string>

#include "detection/gazetteer/context_words.hpp"
#include "detection/gazetteer/name_cues.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

constexpr std::size_t kShortestName = 3;

// "HOLLINGWORTH" as the lists write it, "Hollingworth"; "ÖZDEMIR" as "Özdemir";
// each part of "ASHWORTH-BYRNE" so, "Ashworth-Byrne".
std::string title_case(std::string_view word) {
  std::string written(word);
  bool part_start = true;
  for (std::size_t at = 0; at < written.size(); ++at) {
    const char c = written[at];
    if (c == '-') {
      part_start = true;
      continue;
    }
    const bool first = part_start;
    part_start = false;
    if (first) {
      if (c == '\xC3') ++at;  // an upper-case letter of two bytes stays as it is
      continue;
    }
    if (c >= 'A' && c <= 'Z') {
      written[at] = static_cast<char>(c - 'A' + 'a');
    } else if (c == '\xC3' && at + 1 < written.size()) {
      // "Ä" "Ö" "Ü" (C3 84, 96, 9C) to "ä" "ö" "ü" (C3 A4, B6, BC), past the first letter.
      const char next = written[at + 1];
      if (next == '\x84' || next == '\x96' || next == '\x9C') written[at + 1] = static_cast<char>(next + 0x20);
      ++at;
    }
  }
  return written;
}

// "MR", "MRS", "DR", "HERR": a title written in capitals before a speaker's name.
bool is_capital_title(std::string_view word) {
  for (const std::string_view title : {"MR", "MRS", "MS", "MISS", "MX", "DR", "PROF", "SIR", "DAME", "LORD",
                                       "LADY", "CLLR", "HERR", "FRAU", "REV", "JUDGE"}) {
    if (word == title) return true;
  }
  return false;
}

// A word of the name is no common word, noun or place, and no label.
bool plain_name_part(const NameLists& lists, std::string_view part) {
  return part.size() >= 2 && !lists.common_word(part) && !lists.german_noun(part) &&
         lists.place(part) != Mark::plain && !is_field_label(part);
}

// Whether the name in capitals, written as the lists write it, names a
// person: each part a plain name part, and a part the lists know well as a
// name unless a title stands before it.
bool names_a_person(const NameLists& lists, std::string_view name, bool titled) {
  bool listed = titled;
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t dash = name.find('-', at);
    if (dash == std::string_view::npos) dash = name.size();
    const std::string_view part = name.substr(at, dash - at);
    if (!plain_name_part(lists, part)) return false;
    listed = listed || lists.family(part) == Mark::plain || lists.given(part) == Mark::plain;
    at = dash + 1;
  }
  return listed;
}

}  // namespace

std::optional<Candidate> capital_speaker_at(std::string_view text, const NameLists& lists, const Word& first) {
  if (!first.starts_upper || first.has_lower) return std::nullopt;
  // At its line's start, or after the line's time stamp.
  std::size_t line = first.begin;
  while (line > 0 && (text[line - 1] == ' ' || text[line - 1] == '\t')) --line;
  if (line > 0 && text[line - 1] != '\n' && text[line - 1] != '\r' && !after_time_stamp(text, first.begin)) {
    return std::nullopt;
  }
  // "MR HOLLOWAY:", "DR. OKAFOR:": the name after a title, the title outside it.
  Word name = first;
  const bool titled = is_capital_title(first.in(text));
  if (titled) {
    WordCursor ahead(text, first.end);
    const std::optional<Word> next = ahead.next();
    std::size_t gap = first.end;
    if (gap < text.size() && text[gap] == '.') ++gap;
    if (!next || next->has_lower || !next->starts_upper || !blank_gap(text, gap, next->begin)) return std::nullopt;
    name = *next;
  }
  if (name.end - name.begin < kShortestName || name.end >= text.size() || text[name.end] != ':') {
    return std::nullopt;
  }
  if (is_field_label(name.in(text))) return std::nullopt;
  if (!names_a_person(lists, title_case(name.in(text)), titled)) return std::nullopt;
  return Candidate{ByteSpan{name.begin, name.end}, "PERSON", 0.75};
}

}  // namespace veskor::backend::detection::gazetteer
