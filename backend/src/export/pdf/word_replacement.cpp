#include "export/pdf/word_replacement.hpp"

#include <algorithm>
#include <cmath>
#include <string>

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

// The page's text as one string, with where each word starts.
struct JoinedWords {
  std::string text;
  std::vector<std::size_t> starts;
};

JoinedWords joined(const std::vector<PageWord>& words) {
  JoinedWords out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    out.starts.push_back(out.text.size());
    out.text += words[i].text;
    const bool last = i + 1 == words.size();
    if (!last && (words[i].space_after || !runs_on(words[i], words[i + 1]))) out.text += ' ';
  }
  return out;
}

// The character box that holds byte `at` of the joined text; nullptr on a
// space between words or where the word's boxes were not kept.
const CharBox* box_at(const std::vector<PageWord>& words, const JoinedWords& all, std::size_t at) {
  const auto w = static_cast<std::size_t>(std::upper_bound(all.starts.begin(), all.starts.end(), at) -
                                          all.starts.begin()) - 1;
  const std::size_t offset = at - all.starts[w];
  for (const CharBox& c : words[w].chars) {
    if (offset < c.end) return &c;
  }
  return nullptr;
}

// The places of surfaces the text glues to a neighbour (inside a word): a
// value only where the page sets it apart, which the caller decides.
struct GluedSpan {
  ByteSpan span;
  bool head = false, tail = false;  // glued at its start, at its end
};

std::vector<GluedSpan> glued_spans(const JoinedWords& all, const std::vector<SurfaceReplacement>& surfaces,
                                   const std::vector<ByteSpan>& apart) {
  std::vector<GluedSpan> out;
  for (const SurfaceReplacement& s : surfaces) {
    if (s.surface.empty()) continue;
    for (std::size_t at = all.text.find(s.surface); at != std::string::npos; at = all.text.find(s.surface, at + 1)) {
      const std::size_t end = at + s.surface.size();
      if (surfaces::stands_apart(all.text, at, end)) continue;
      const bool overlaps = std::any_of(apart.begin(), apart.end(), [&](const ByteSpan& b) { return b.begin < end && at < b.end; }) ||
                            std::any_of(out.begin(), out.end(), [&](const GluedSpan& g) { return g.span.begin < end && at < g.span.end; });
      if (overlaps) continue;
      GluedSpan g;
      g.span = {at, end, s.placeholder};
      g.head = at > 0 && surfaces::glued(surfaces::char_at(all.text, at), surfaces::char_before(all.text, at));
      g.tail = end < all.text.size() && surfaces::glued(surfaces::char_before(all.text, end), surfaces::char_at(all.text, end));
      out.push_back(g);
    }
  }
  return out;
}

// The value's characters' boxes.
std::vector<CharBox> boxes_of(const std::vector<PageWord>& words, const JoinedWords& all, const ByteSpan& span) {
  std::vector<CharBox> out;
  auto w = static_cast<std::size_t>(std::upper_bound(all.starts.begin(), all.starts.end(), span.begin) -
                                    all.starts.begin()) - 1;
  for (; w < words.size() && all.starts[w] < span.end; ++w) {
    std::size_t begin = all.starts[w];
    for (const CharBox& c : words[w].chars) {
      const std::size_t end = all.starts[w] + c.end;
      if (end > span.begin && begin < span.end) out.push_back(c);
      begin = end;
    }
  }
  return out;
}

}  // namespace

std::vector<ValuePlace> value_places(const std::vector<PageWord>& words,
                                     const std::vector<SurfaceReplacement>& surfaces) {
  std::vector<ValuePlace> out;
  if (words.empty() || surfaces.empty()) return out;
  const JoinedWords all = joined(words);
  const std::vector<ByteSpan> apart = find_surfaces(all.text, surfaces);
  for (const ByteSpan& span : apart) out.push_back({span.placeholder, boxes_of(words, all, span), {}, {}});
  for (const GluedSpan& g : glued_spans(all, surfaces, apart)) {
    ValuePlace place{g.span.placeholder, boxes_of(words, all, g.span), {}, {}};
    const CharBox* before = g.head ? box_at(words, all, g.span.begin - 1) : nullptr;
    const CharBox* after = g.tail ? box_at(words, all, g.span.end) : nullptr;
    if ((g.head && !before) || (g.tail && !after) || place.chars.empty()) continue;
    if (before) place.glued_before = *before;
    if (after) place.glued_after = *after;
    out.push_back(std::move(place));
  }
  return out;
}

std::vector<PlacedWord> replace_in_words(const std::vector<PageWord>& words,
                                         const std::vector<SurfaceReplacement>& surfaces, bool& changed) {
  changed = false;
  std::vector<PlacedWord> out;
  out.reserve(words.size());
  for (const PageWord& w : words) out.push_back({w, false});
  if (words.empty() || surfaces.empty()) return out;

  const JoinedWords joined_words = joined(words);
  const std::string& joined = joined_words.text;
  const std::vector<std::size_t>& starts = joined_words.starts;
  const std::vector<ByteSpan> spans = find_surfaces(joined, surfaces);
  if (spans.empty()) return out;
  changed = true;

  // The word that holds a byte of the joined text (a space belongs to the word before it).
  auto word_at = [&](std::size_t byte) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), byte) - starts.begin()) - 1;
  };
  // Each word's new text is built from the pieces of the joined text it keeps.
  std::vector<std::string> texts(words.size());
  std::vector<bool> touched(words.size(), false);
  std::size_t at = 0;
  auto copy_kept = [&](std::size_t from, std::size_t to) {  // joined[from, to) as it stands
    while (from < to) {
      const std::size_t w = word_at(from);
      const std::size_t word_end = std::min(to, starts[w] + words[w].text.size());
      if (word_end > from) texts[w].append(joined, from, word_end - from);
      from = w + 1 < starts.size() ? std::max(word_end, std::min(to, starts[w + 1])) : to;
    }
  };
  std::vector<std::pair<std::size_t, std::size_t>> covered;  // first and last word of each value
  for (const ByteSpan& span : spans) {
    copy_kept(at, span.begin);
    const std::size_t first = word_at(span.begin);
    const std::size_t last = word_at(span.end > span.begin ? span.end - 1 : span.begin);
    texts[first] += span.placeholder;
    for (std::size_t w = first; w <= last; ++w) touched[w] = true;
    covered.emplace_back(first, last);
    at = span.end;
  }
  copy_kept(at, joined.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    out[i].word.text = std::move(texts[i]);
    out[i].replaced = touched[i];
  }
  // A value's words on the line it begins on become one word over their
  // joint box (later values first: one may begin in the word another ends in).
  for (auto it = covered.rbegin(); it != covered.rend(); ++it) {
    const auto [first, last] = *it;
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
