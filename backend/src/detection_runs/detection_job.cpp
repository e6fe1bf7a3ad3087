/*
 * Runs the patterns stage for one DetectionRun and turns its progress into events on the run's
 * log. run_detection_job compiles the job's rules, reads the kept people, and streams batches
 * through a callback that both appends a detections_batch event and collects the same detections
 * into DetectionFindings. It then logs skipped rules and budget warnings and stage_complete, calls
 * before_commit, and commits through run.settle, so a cancelled run stores nothing. Any exception
 * lands in record_failure, which runs the fail hook unless the run was cancelled and ends the log
 * with an error event.
 */
#include "detection_runs/detection_job.hpp"

#include <chrono>
#include <exception>

#include "detection/detection_stream.hpp"
#include "log.hpp"

namespace veskor::backend::detection_runs {
namespace {

using Json = nlohmann::ordered_json;

// Held as a std::string so the same stage name goes into both stage_start and stage_complete.
const std::string kStage(detection::kPatternsStage);

// The fields a reader receives for one detection; rule_id and metadata_json are not sent in the
// batch events.
Json streamed(const detection::Detection& d) {
  return {{"start", d.start},
          {"end", d.end},
          {"original_start", d.original_start},
          {"original_end", d.original_end},
          {"text", d.text},
          {"pii_type", d.pii_type},
          {"confidence", d.confidence},
          {"source", d.source}};
}

// Rules that no longer compile (stored by an older release, say) are left
// out of the run rather than failing it.
std::vector<detection::CompiledRule> compile_rules(const std::vector<detection::UserRule>& rules) {
  std::vector<detection::CompiledRule> compiled;
  for (const detection::UserRule& rule : rules) {
    std::optional<detection::CompiledRule> out;
    // A non-empty answer is the compile error; otherwise the loop relies on `out` holding the
    // compiled rule and moves it into the list.
    if (auto error = detection::compile_user_rule(rule, out)) {
      log_line("detection rule " + rule.id + " was skipped: " + error->reason_key);
      continue;
    }
    compiled.push_back(std::move(*out));
  }
  return compiled;
}

// A fail hook that throws is only logged, so the error event is still appended after it.
void record_failure(DetectionRun& run, const DetectionJobHooks& hooks) {
  auto fail = [&] {
    try {
      if (hooks.fail) hooks.fail();
    } catch (const std::exception& e) {
      log_line(std::string("a failed detection run could not be recorded: ") + e.what());
    }
  };
  // A commit that threw has already settled the run; a cancelled run stays silent.
  if (!run.settle(fail)) {
    // A run that was already settled but not cancelled had its commit throw, so nothing recorded
    // the failure yet and fail is called directly.
    if (run.cancelled()) return;
    fail();
  }
  // Written even when the fail hook threw; append answers 0 and writes nothing when the log is
  // already closed.
  run.log().append("error", {{"message", kDetectionFailedMessage}});
}

}  // namespace

void run_detection_job(DetectionRun& run, const DetectionJob& job, const DetectionJobHooks& hooks) {
  // Taken before stage_start, so duration_ms covers rule compilation, reading the kept people and
  // the scan.
  const auto began = std::chrono::steady_clock::now();
  RunEventLog& log = run.log();
  try {
    log.append("stage_start", {{"stage", kStage},
                               {"message_key", "patterns_start"},
                               {"message", "Scanning for structured data\u2026"}});
    DetectionFindings findings;
    // Called on the run's thread; a throw from it goes to the catch below and fails the run.
    std::vector<detection::KeptPerson> kept_people =
        job.kept_people ? job.kept_people(job.text) : std::vector<detection::KeptPerson>{};
    const auto outcome = detection::stream_pattern_stage(
        job.text, compile_rules(job.rules),
        [&](const detection::DetectionBatch& batch) {
          // Returning false tells the stream the run was cancelled; the batch is then neither sent
          // nor collected.
          if (run.cancelled()) return false;
          Json list = Json::array();
          for (const detection::Detection& d : batch.detections) {
            list.push_back(streamed(d));
            // Collected alongside sending, so the findings committed are exactly the detections
            // readers already saw.
            findings.detections.push_back(d);
          }
          log.append("detections_batch", {{"stage", batch.stage}, {"detections", std::move(list)}});
          return true;
        },
        {.first_sequence = 1, .batch_size = job.batch_size, .kept_people = std::move(kept_people)});
    // The second check catches a cancellation that arrived after the last batch was sent.
    if (outcome.cancelled || run.cancelled()) return;
    findings.rule_hits = outcome.rule_hits;
    findings.rule_budget_exhausted = outcome.rule_budget_exhausted;

    // A rule that needs too long is left out of this run; the run goes on.
    for (const std::string& rule_id : outcome.rules_skipped) {
      log_line("detection rule " + rule_id + " was skipped: it ran out of time");
      log.append("stage_warning", {{"reason", "rule_skipped"},
                                   {"rule_id", rule_id},
                                   {"message", "A custom rule took too long and was skipped."}});
    }
    if (findings.rule_budget_exhausted) {
      // The reason alone carries the meaning; the message is left empty.
      log.append("stage_warning", {{"reason", "rule_budget_exhausted"}, {"message", ""}});
    }
    // Counts this run's findings; the commit hook's answer can differ once the findings are merged
    // with the stored detections.
    const std::size_t found = findings.detections.size();
    log.append("stage_complete",
               {{"stage", kStage},
                {"message_key", "patterns_complete"},
                {"message", "Precision scan complete: " + std::to_string(found) + " found."},
                {"detections_found", found}});

    // Measured before before_commit, so a test hold and the commit itself are not counted.
    findings.duration_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count();
    std::size_t stored = 0;
    if (hooks.before_commit) hooks.before_commit();
    // stored is written inside the settle callback, so it is meaningful only when settle answers
    // true.
    if (!run.settle([&] { stored = hooks.commit(findings); })) return;  // cancelled
    // Reports the number the commit hook answered, not the number found.
    log.append("complete", {{"total_detections", stored}, {"duration_ms", findings.duration_ms}});
  } catch (const std::exception& e) {
    log_line(std::string("detection run failed: ") + e.what());
    // Also reached when the commit hook throws, for instance when the document no longer exists.
    record_failure(run, hooks);
  }
}

}  // namespace veskor::backend::detection_runs
