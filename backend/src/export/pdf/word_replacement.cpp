#include "export/pdf/word_replacement.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <glib.h>

#include "surfaces/surface_edges.hpp"

namespace veskor::backend::exporting {

bool same_line(const PageWord& a, const PageWord& b) {
  if (a.rotation != b.rotation) return false;
  // Across the line: y for horizontal text, x for vertical text.
  const bool horizontal = a.rotation % 2 == 0;
  const double a0 = horizontal ? a.top : a.left, a1 = horizontal ? a.bottom : a.right;
  const double b0 = horizontal ? b.top : b.left, b1 = horizontal ? b.bottom : b.right;
  const double overlap = std::min(a1, b1) - std::max(a0, b0);
  return overlap > 0.5 * std::min(a1 - a0, b1 - b0);
}

namespace {

// Whether `b` follows `a` on its line with no gap a space would fill: the
// two read as one word.
bool runs_on(const PageWord& a, const PageWord& b) {
  if (!same_line(a, b)) return false;
  const bool horizontal = a.rotation % 2 == 0;
  const double thickness = horizontal ? a.bottom - a.top : a.right - a.left;
  double gap = 0;
  switch (a.rotation) {
    case 1: gap = b.top - a.bottom; break;
    case 2: gap = a.left - b.right; break;
    case 3: gap = a.top - b.bottom; break;
    default: gap = b.left - a.right; break;
  }
  return gap < 0.2 * thickness;
}

// How a reading of the page joins a line that ends in a hyphen to the next:
// with a space as any other line end, with the hyphen kept ("15-" / "19"
// reads "15-19", a URL broken after its hyphen reads whole) or with the
// hyphen dropped (a word hyphenated at the line end reads whole).
enum class LineEnds { Spaced, HyphenKept, HyphenDropped };

// One reading of the page's words as one string: where each word starts in
// it and how many bytes of the word's text it holds.
struct Reading {
  std::string text;
  std::vector<std::size_t> starts, lengths;

  std::size_t word_at(std::size_t byte) const {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), byte) - starts.begin()) - 1;
  }
};

// The bytes of a hyphen that ends the word's text (hyphen-minus, hyphen,
// non-breaking hyphen, soft hyphen), 0 when none or the word is nothing else.
std::size_t trailing_hyphen(const std::string& text) {
  for (std::string_view hyphen : {"-", "\u2010", "\u2011", "\u00AD"}) {
    if (text.size() > hyphen.size() && text.compare(text.size() - hyphen.size(), hyphen.size(), hyphen) == 0) {
      return hyphen.size();
    }
  }
  return 0;
}

Reading read_words(const std::vector<PageWord>& words, LineEnds line_ends) {
  Reading out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& text = words[i].text;
    const bool last = i + 1 == words.size();
    const bool line_end = !last && !words[i].space_after && !same_line(words[i], words[i + 1]);
    const std::size_t hyphen = line_end && line_ends != LineEnds::Spaced ? trailing_hyphen(text) : 0;
    out.starts.push_back(out.text.size());
    out.lengths.push_back(line_ends == LineEnds::HyphenDropped ? text.size() - hyphen : text.size());
    out.text.append(text, 0, out.lengths.back());
    if (hyphen > 0) continue;
    if (!last && (words[i].space_after || !runs_on(words[i], words[i + 1]))) out.text += ' ';
  }
  return out;
}

// A value among the page's words: from byte `begin` of its first word to
// byte `end` of its last (exclusive); the words between are wholly in it.
struct WordSpan {
  std::size_t first = 0, begin = 0, last = 0, end = 0;
  std::string placeholder;
  std::optional<CharBox> glued_before, glued_after;
};

bool before(const WordSpan& a, const WordSpan& b) {
  return a.first != b.first ? a.first < b.first : a.begin < b.begin;
}

// Whether a span of the reading ends at its edges on word text (not on the
// space between two words).
std::optional<WordSpan> word_span(const Reading& reading, const ByteSpan& span) {
  if (span.end <= span.begin) return std::nullopt;
  WordSpan out;
  out.first = reading.word_at(span.begin);
  out.begin = span.begin - reading.starts[out.first];
  out.last = reading.word_at(span.end - 1);
  out.end = span.end - reading.starts[out.last];
  if (out.begin >= reading.lengths[out.first] || out.end > reading.lengths[out.last]) return std::nullopt;
  out.placeholder = span.placeholder;
  return out;
}

// The character box that holds byte `at` of the reading; nullptr on a
// space between words or where the word's boxes were not kept.
const CharBox* box_at(const std::vector<PageWord>& words, const Reading& reading, std::size_t at) {
  const std::size_t w = reading.word_at(at);
  const std::size_t offset = at - reading.starts[w];
  if (offset >= reading.lengths[w]) return nullptr;
  for (const CharBox& c : words[w].chars) {
    if (offset < c.end) return &c;
  }
  return nullptr;
}

// Whether a character belongs to a script written without spaces between
// words (Chinese, Japanese, Thai and their neighbours): a value in it is a
// value wherever it stands inside a run of text.
bool written_without_spaces(char32_t c) {
  if (c == 0) return false;
  switch (g_unichar_get_script(static_cast<gunichar>(c))) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_BOPOMOFO:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_LAO:
    case G_UNICODE_SCRIPT_KHMER:
    case G_UNICODE_SCRIPT_MYANMAR:
    case G_UNICODE_SCRIPT_TIBETAN: return true;
    default: return false;
  }
}

// A surface the text glues to a neighbour (inside a word).
struct GluedSpan {
  ByteSpan span;
  bool head = false, tail = false;  // glued at its start, at its end
};

// The occurrences of the surfaces in a reading: those that stand apart (a
// value in a script written without spaces stands apart at an end in that
// script), and those the text glues to a neighbour, which are values only
// where the page draws them apart.
struct Found {
  std::vector<ByteSpan> apart;
  std::vector<GluedSpan> glued;
};

Found find_in(const std::string& text, const std::vector<SurfaceReplacement>& surfaces, const ValueMatcher& matcher) {
  Found out;
  // What the check of the export finds (a value inside one token, as an
  // address's local part, among them) is a value here too.
  out.apart = matcher.find(text);
  std::vector<ByteSpan> glued;
  for (const SurfaceReplacement& s : surfaces) {
    if (s.surface.empty()) continue;
    // A single character of such a script is a word only where it stands alone.
    const bool unspaced = g_utf8_strlen(s.surface.data(), static_cast<gssize>(s.surface.size())) >= 2;
    const char32_t head = surfaces::char_at(s.surface, 0), tail = surfaces::char_before(s.surface, s.surface.size());
    for (std::size_t at = text.find(s.surface); at != std::string::npos; at = text.find(s.surface, at + 1)) {
      if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
      const std::size_t end = at + s.surface.size();
      const bool head_glued = surfaces::glued(head, surfaces::char_before(text, at)) &&
                              !(unspaced && written_without_spaces(head));
      const bool tail_glued = surfaces::glued(tail, surfaces::char_at(text, end)) &&
                              !(unspaced && written_without_spaces(tail));
      if (!head_glued && !tail_glued) {
        out.apart.push_back({at, end, s.placeholder});
      } else {
        glued.push_back({at, end, s.placeholder});
      }
    }
  }
  out.apart = earliest_longest(std::move(out.apart));
  for (const ByteSpan& span : earliest_longest(std::move(glued))) {
    const bool overlaps = std::any_of(out.apart.begin(), out.apart.end(),
                                      [&](const ByteSpan& b) { return b.begin < span.end && span.begin < b.end; });
    if (overlaps) continue;
    GluedSpan g;
    g.span = span;
    g.head = span.begin > 0 && surfaces::glued(surfaces::char_at(text, span.begin), surfaces::char_before(text, span.begin));
    g.tail = span.end < text.size() && surfaces::glued(surfaces::char_before(text, span.end), surfaces::char_at(text, span.end));
    out.glued.push_back(g);
  }
  return out;
}

// Every value on the page as the user reads it, over all readings of its
// line ends, earlier and then longer first, none overlapping another. With
// `with_glued`, also the values glued to a neighbour, each with that
// neighbour's box (dropped where the box is not known).
std::vector<WordSpan> word_spans(const std::vector<PageWord>& words, const std::vector<SurfaceReplacement>& surfaces,
                                 const ValueMatcher& matcher, bool with_glued) {
  std::vector<WordSpan> all;
  for (LineEnds line_ends : {LineEnds::Spaced, LineEnds::HyphenKept, LineEnds::HyphenDropped}) {
    const Reading reading = read_words(words, line_ends);
    Found found = find_in(reading.text, surfaces, matcher);
    for (const ByteSpan& span : found.apart) {
      if (auto w = word_span(reading, span)) all.push_back(std::move(*w));
    }
    if (!with_glued || line_ends != LineEnds::Spaced) continue;
    for (const GluedSpan& g : found.glued) {
      auto w = word_span(reading, g.span);
      if (!w) continue;
      const CharBox* head = g.head ? box_at(words, reading, g.span.begin - 1) : nullptr;
      const CharBox* tail = g.tail ? box_at(words, reading, g.span.end) : nullptr;
      if ((g.head && !head) || (g.tail && !tail)) continue;
      if (head) w->glued_before = *head;
      if (tail) w->glued_after = *tail;
      all.push_back(std::move(*w));
    }
  }
  // Apart before glued at one place (stable), then the longer first.
  std::stable_sort(all.begin(), all.end(), [](const WordSpan& a, const WordSpan& b) {
    if (before(a, b) || before(b, a)) return before(a, b);
    return a.last != b.last ? a.last > b.last : a.end > b.end;
  });
  std::vector<WordSpan> kept;
  for (WordSpan& span : all) {
    if (!kept.empty()) {
      const WordSpan& k = kept.back();
      const bool overlaps = span.first < k.last || (span.first == k.last && span.begin < k.end);
      if (overlaps) continue;
    }
    kept.push_back(std::move(span));
  }
  return kept;
}

// The value's characters' boxes, in reading order.
std::vector<CharBox> boxes_of(const std::vector<PageWord>& words, const WordSpan& span) {
  std::vector<CharBox> out;
  for (std::size_t w = span.first; w <= span.last && w < words.size(); ++w) {
    std::size_t begin = 0;
    for (const CharBox& c : words[w].chars) {
      const bool after_start = w > span.first || c.end > span.begin;
      const bool before_end = w < span.last || begin < span.end;
      if (after_start && before_end) out.push_back(c);
      begin = c.end;
    }
  }
  return out;
}

}  // namespace

std::vector<ValuePlace> value_places(const std::vector<PageWord>& words,
                                     const std::vector<SurfaceReplacement>& surfaces) {
  return value_places(words, surfaces, ValueMatcher(surfaces));
}

std::vector<ValuePlace> value_places(const std::vector<PageWord>& words,
                                     const std::vector<SurfaceReplacement>& surfaces, const ValueMatcher& matcher) {
  std::vector<ValuePlace> out;
  if (words.empty() || surfaces.empty()) return out;
  for (WordSpan& span : word_spans(words, surfaces, matcher, true)) {
    ValuePlace place{span.placeholder, boxes_of(words, span), span.glued_before, span.glued_after};
    const bool glued = span.glued_before || span.glued_after;
    if (glued && place.chars.empty()) continue;
    out.push_back(std::move(place));
  }
  return out;
}

std::vector<PlacedWord> replace_in_words(const std::vector<PageWord>& words,
                                         const std::vector<SurfaceReplacement>& surfaces, const ValueMatcher& matcher,
                                         bool& changed) {
  changed = false;
  std::vector<PlacedWord> out;
  out.reserve(words.size());
  for (const PageWord& w : words) out.push_back({w, false});
  if (words.empty() || surfaces.empty()) return out;
  const std::vector<WordSpan> spans = word_spans(words, surfaces, matcher, false);
  if (spans.empty()) return out;
  changed = true;

  // Each word's new text: what it keeps of its text, the placeholder where a
  // value begins in it.
  std::vector<std::string> texts(words.size());
  std::vector<std::size_t> copied(words.size(), 0);
  for (const WordSpan& span : spans) {
    const std::string& head = words[span.first].text;
    texts[span.first].append(head, copied[span.first], span.begin - std::min(span.begin, copied[span.first]));
    texts[span.first] += span.placeholder;
    for (std::size_t w = span.first; w <= span.last; ++w) {
      out[w].replaced = true;
      copied[w] = words[w].text.size();
    }
    copied[span.last] = span.end;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (copied[i] < words[i].text.size()) texts[i].append(words[i].text, copied[i], std::string::npos);
    out[i].word.text = std::move(texts[i]);
  }
  // A value's words on the line it begins on become one word over their
  // joint box (later values first: one may begin in the word another ends in).
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    const std::size_t first = it->first, last = it->last;
    PageWord& head = out[first].word;
    for (std::size_t w = first + 1; w <= last; ++w) {
      if (!same_line(words[first], words[w])) break;
      PageWord& tail = out[w].word;
      head.text += tail.text;
      tail.text.clear();
      head.left = std::min(head.left, tail.left);
      head.top = std::min(head.top, tail.top);
      head.right = std::max(head.right, tail.right);
      head.bottom = std::max(head.bottom, tail.bottom);
      head.space_after = tail.space_after;
    }
  }
  return out;
}

}  // namespace veskor::backend::exporting
