/*
 * Runs the pattern stage, applies the user's compiled rules to its findings, then streams the
 * merged detections to a sink in batches, each taking the next sequence number. The outcome
 * carries the rule statistics and the counter's next value, so the caller can number its later
 * events.
 */
#include "detection/detection_stream.hpp"

#include <algorithm>
#include <stdexcept>

#include "detection/pattern_stage.hpp"

namespace veskor::backend::detection {

StreamOutcome stream_pattern_stage(std::string_view text, const std::vector<CompiledRule>& rules,
                                   const BatchSink& sink, StreamOptions options) {
  // A zero step would leave `from` where it is and the loop below would never end.
  if (options.batch_size == 0) throw std::invalid_argument("batch size must be at least 1");
  RuleApplication applied = apply_user_rules(text, run_pattern_stage(text, options.kept_people), rules);
  StreamOutcome outcome;
  outcome.next_sequence = options.first_sequence;
  outcome.rule_hits = std::move(applied.hits);
  outcome.rule_budget_exhausted = applied.budget_exhausted;
  outcome.rules_skipped = std::move(applied.skipped_rules);
  std::vector<Detection>& all = applied.detections;
  // With 120 detections, a batch size of 50 and first_sequence 1, batches of 50, 50 and 20 go out
  // as 1, 2 and 3, and next_sequence ends at 4. With none, no batch goes out and next_sequence
  // stays first_sequence.
  for (std::size_t from = 0; from < all.size(); from += options.batch_size) {
    DetectionBatch batch;
    batch.sequence = outcome.next_sequence;
    batch.stage = std::string(kPatternsStage);
    const std::size_t to = std::min(all.size(), from + options.batch_size);
    // Moved out of `all`, which is not read again.
    batch.detections.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(from)),
                            std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(to)));
    // Raised before the sink is called, so a cancelled run still reports the sequence after the
    // batch it delivered.
    ++outcome.next_sequence;
    const bool go_on = sink(batch);
    // Counted even when the sink answers false, since that batch was already delivered.
    outcome.detections_found += batch.detections.size();
    if (!go_on) {
      outcome.cancelled = true;
      break;
    }
  }
  return outcome;
}

}  // namespace veskor::backend::detection
