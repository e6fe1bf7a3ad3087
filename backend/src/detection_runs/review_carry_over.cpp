/*
 * Merges a run's findings with a document's stored detections. Manual detections are copied first
 * and their spans collected, decided non-manual ones are indexed by exact span, findings
 * overlapping a manual span are dropped, and the rest take a matching decision or stay pending;
 * the result is stably sorted by start, then end.
 */
#include "detection_runs/review_carry_over.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace veskor::backend::detection_runs {
namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

// Spans are half-open: [0,5) and [5,9) do not overlap.
bool overlaps(Span a, Span b) { return a.first < b.second && b.first < a.second; }

detection::Detection kept_manual(const documents::StoredDetection& stored) {
  detection::Detection d;
  d.start = static_cast<std::size_t>(stored.start);
  d.end = static_cast<std::size_t>(stored.end);
  d.original_start = static_cast<std::size_t>(stored.original_start);
  d.original_end = static_cast<std::size_t>(stored.original_end);
  d.text = stored.text;
  d.pii_type = stored.pii_type;
  d.confidence = stored.confidence;
  d.source = stored.source;
  d.rule_id = stored.rule_id;
  d.metadata_json = stored.metadata_json;
  return d;
}

}  // namespace

std::vector<documents::DetectionInput> carry_over_review(
    const std::vector<detection::Detection>& found,
    const std::vector<documents::StoredDetection>& previous) {
  std::vector<documents::DetectionInput> out;
  std::vector<Span> manual_spans;
  // Keyed by exact span; when two decided detections share a span, emplace keeps the first.
  std::map<Span, const documents::StoredDetection*> decided;
  for (const documents::StoredDetection& stored : previous) {
    if (stored.source == documents::kManualSource) {
      out.push_back({kept_manual(stored), stored.status});
      manual_spans.emplace_back(stored.start, stored.end);
    } else if (stored.status != documents::kDetectionPending) {
      // Pending earlier detections are not indexed, so the new findings simply replace them.
      decided.emplace(Span{stored.start, stored.end}, &stored);
    }
  }
  for (const detection::Detection& d : found) {
    const Span span{static_cast<std::int64_t>(d.start), static_cast<std::int64_t>(d.end)};
    if (std::any_of(manual_spans.begin(), manual_spans.end(),
                    [&](Span manual) { return overlaps(span, manual); })) {
      continue;
    }
    documents::DetectionInput input{d, documents::kDetectionPending};
    // Only an exact span matches: an earlier [10,20) does not carry over to a finding at [10,21).
    if (auto it = decided.find(span); it != decided.end()) {
      input.status = it->second->status;
      input.found.pii_type = it->second->pii_type;
      // The span, text, confidence, source and rule_id still come from the new finding.
      input.found.metadata_json = it->second->metadata_json;
    }
    out.push_back(std::move(input));
  }
  // Stable, so detections with equal spans keep the order they were added in, manual ones first.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return std::pair(a.found.start, a.found.end) < std::pair(b.found.start, b.found.end);
  });
  return out;
}

}  // namespace veskor::backend::detection_runs
