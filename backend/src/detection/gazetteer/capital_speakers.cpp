#include "detection/gazetteer/capital_speakers.hpp"

#include <string>

#include "detection/gazetteer/name_cues.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

constexpr std::size_t kShortestName = 3;

// "HOLLINGWORTH" as the lists write it, "Hollingworth"; "ÖZDEMIR" as "Özdemir".
std::string title_case(std::string_view word) {
  std::string written(word);
  for (std::size_t at = 1; at < written.size(); ++at) {
    const char c = written[at];
    if (c >= 'A' && c <= 'Z') {
      written[at] = static_cast<char>(c - 'A' + 'a');
    } else if (c == '\xC3' && at > 1 && at + 1 < written.size()) {
      // "Ä" "Ö" "Ü" (C3 84, 96, 9C) to "ä" "ö" "ü" (C3 A4, B6, BC), past the first letter.
      const char next = written[at + 1];
      if (next == '\x84' || next == '\x96' || next == '\x9C') written[at + 1] = static_cast<char>(next + 0x20);
      ++at;
    }
  }
  return written;
}

}  // namespace

std::optional<Candidate> capital_speaker_at(std::string_view text, const NameLists& lists, const Word& first) {
  if (!first.starts_upper || first.has_lower || first.end - first.begin < kShortestName) return std::nullopt;
  if (first.end >= text.size() || text[first.end] != ':') return std::nullopt;
  // At its line's start, or after the line's time stamp.
  std::size_t line = first.begin;
  while (line > 0 && (text[line - 1] == ' ' || text[line - 1] == '\t')) --line;
  if (line > 0 && text[line - 1] != '\n' && text[line - 1] != '\r' && !after_time_stamp(text, first.begin)) {
    return std::nullopt;
  }
  const std::string name = title_case(first.in(text));
  const bool listed = lists.family(name) == Mark::plain || lists.given(name) == Mark::plain;
  if (!listed || lists.common_word(name) || lists.german_noun(name) || lists.place(name) == Mark::plain) {
    return std::nullopt;
  }
  return Candidate{ByteSpan{first.begin, first.end}, "PERSON", 0.75};
}

}  // namespace veskor::backend::detection::gazetteer
