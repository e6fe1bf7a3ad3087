#include "export/pdf/word_replacement.hpp"

#include <algorithm>
#include <string>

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

}  // namespace

std::vector<PlacedWord> replace_in_words(const std::vector<PageWord>& words,
                                         const std::vector<SurfaceReplacement>& surfaces, bool& changed) {
  changed = false;
  std::vector<PlacedWord> out;
  out.reserve(words.size());
  for (const PageWord& w : words) out.push_back({w, false});
  if (words.empty() || surfaces.empty()) return out;

  // The page's text as one string, with where each word starts.
  std::string joined;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < words.size(); ++i) {
    starts.push_back(joined.size());
    joined += words[i].text;
    const bool last = i + 1 == words.size();
    if (!last && (words[i].space_after || !runs_on(words[i], words[i + 1]))) joined += ' ';
  }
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
