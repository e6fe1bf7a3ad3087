#include "detection/overlap.hpp"

#include <algorithm>
#include <map>

namespace veskor::backend::detection {

std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    const auto length_a = a.span.end - a.span.begin;
    const auto length_b = b.span.end - b.span.begin;
    if (length_a != length_b) return length_a > length_b;
    if (a.confidence != b.confidence) return a.confidence > b.confidence;
    return a.span.begin < b.span.begin;
  });
  // Accepted spans keyed by start; they never overlap one another.
  std::map<std::size_t, Candidate> accepted;
  for (Candidate& candidate : candidates) {
    if (candidate.span.end <= candidate.span.begin) continue;
    auto next = accepted.lower_bound(candidate.span.begin);
    if (next != accepted.end() && next->second.span.begin < candidate.span.end) continue;
    if (next != accepted.begin() && std::prev(next)->second.span.end > candidate.span.begin) continue;
    accepted.emplace(candidate.span.begin, std::move(candidate));
  }
  std::vector<Candidate> kept;
  kept.reserve(accepted.size());
  for (auto& [start, candidate] : accepted) kept.push_back(std::move(candidate));
  return kept;
}

}  // namespace veskor::backend::detection
