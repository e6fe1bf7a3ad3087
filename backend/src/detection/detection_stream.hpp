#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "detection/detection.hpp"
#include "detection/kept_person.hpp"
#include "detection/user_rules.hpp"

namespace veskor::backend::detection {

// One batch of detections of a stage, with its place in the run's event order.
struct DetectionBatch {
  std::uint64_t sequence = 0;
  std::string stage;
  std::vector<Detection> detections;
};

// Receives each batch in order; answering false stops the run (cancelled).
using BatchSink = std::function<bool(const DetectionBatch&)>;

struct StreamOptions {
  // The sequence of the first batch; the run's other events share the counter.
  std::uint64_t first_sequence = 1;
  std::size_t batch_size = 50;
  // The names of people the user kept in the project's other documents.
  std::vector<KeptPerson> kept_people;
};

struct StreamOutcome {
  std::size_t detections_found = 0;   // detections handed to the sink
  std::uint64_t next_sequence = 1;    // the sequence the run's next event takes
  bool cancelled = false;             // the sink answered false
  std::map<std::string, std::size_t> rule_hits;
  bool rule_budget_exhausted = false;
  std::vector<std::string> rules_skipped;  // always-flag rules that ran out of time
};

// Runs the "patterns" stage and the user's rules over `text` and hands the
// detections to `sink` in text order, in batches of at most `batch_size`,
// each with a sequence one above the last. Throws std::invalid_argument when
// the text is not valid UTF-8 (before any batch).
StreamOutcome stream_pattern_stage(std::string_view text, const std::vector<CompiledRule>& rules,
                                   const BatchSink& sink, StreamOptions options = {});

}  // namespace veskor::backend::detection
