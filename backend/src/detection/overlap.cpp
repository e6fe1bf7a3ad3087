#include "detection/overlap.hpp"

#include <algorithm>
#include <cstdint>

#include "detection/free_list.hpp"

namespace veskor::backend::detection {

namespace {

// Which bytes of the text the accepted findings cover, one bit per byte.
class Coverage {
 public:
  explicit Coverage(std::size_t bytes) : words_((bytes + 63) / 64) {}

  // Marks [begin, end) unless some byte of it is marked already.
  bool claim(std::size_t begin, std::size_t end) {
    if (any(begin, end)) return false;
    for_each_word(begin, end, [](std::uint64_t& word, std::uint64_t mask) { word |= mask; });
    return true;
  }

 private:
  bool any(std::size_t begin, std::size_t end) {
    bool taken = false;
    for_each_word(begin, end, [&](std::uint64_t& word, std::uint64_t mask) { taken = taken || (word & mask) != 0; });
    return taken;
  }

  template <typename Visit>
  void for_each_word(std::size_t begin, std::size_t end, Visit visit) {
    while (begin < end) {
      const std::size_t bit = begin % 64;
      const std::size_t count = std::min<std::size_t>(64 - bit, end - begin);
      const std::uint64_t mask = (count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1)) << bit;
      visit(words_[begin / 64], mask);
      begin += count;
    }
  }

  std::vector<std::uint64_t> words_;
};

}  // namespace

std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates) {
  // The candidates by rank, as indices: the longer first, then the more
  // confident, then the earlier, then in the order given.
  std::vector<std::uint32_t> ranked(candidates.size());
  std::size_t text_end = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    ranked[i] = static_cast<std::uint32_t>(i);
    text_end = std::max(text_end, candidates[i].span.end);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::uint32_t x, std::uint32_t y) {
    const Candidate& a = candidates[x];
    const Candidate& b = candidates[y];
    const auto length_a = a.span.end - a.span.begin;
    const auto length_b = b.span.end - b.span.begin;
    if (length_a != length_b) return length_a > length_b;
    if (a.confidence != b.confidence) return a.confidence > b.confidence;
    return a.span.begin < b.span.begin;
  });
  // Accepted findings never overlap one another, so each covers bytes of its
  // own, and no two begin at the same byte.
  std::vector<bool> accepted(candidates.size());
  {
    Coverage covered(text_end);
    for (const std::uint32_t i : ranked) {
      const ByteSpan span = candidates[i].span;
      accepted[i] = span.end > span.begin && covered.claim(span.begin, span.end);
    }
  }
  free_list(ranked);
  // The accepted ones by start, in a list of their exact size (it lives on
  // while they are turned into detections).
  std::vector<Candidate> kept;
  kept.reserve(static_cast<std::size_t>(std::count(accepted.begin(), accepted.end(), true)));
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (accepted[i]) kept.push_back(candidates[i]);
  }
  free_list(candidates);
  std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.span.begin < b.span.begin; });
  return kept;
}

}  // namespace veskor::backend::detection
