#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "detection/detection.hpp"
#include "detection/kept_person.hpp"
#include "detection/user_rules.hpp"
#include "detection_runs/run_registry.hpp"

namespace veskor::backend::detection_runs {

// What one run works on: the document text and the rules enabled when it
// started.
struct DetectionJob {
  std::string text;  // UTF-8
  std::vector<detection::UserRule> rules;
  std::size_t batch_size = 50;
  // Reads the names of the people the user kept in the project's other
  // documents, on the run's thread (none when empty); a throw fails the run.
  std::function<std::vector<detection::KeptPerson>(std::string_view text)> kept_people;
};

// What the run found, handed to the commit hook.
struct DetectionFindings {
  std::vector<detection::Detection> detections;  // text order
  std::map<std::string, std::size_t> rule_hits;  // rule id -> matches
  bool rule_budget_exhausted = false;
  std::int64_t duration_ms = 0;
};

struct DetectionJobHooks {
  // Stores the findings; answers the number of detections the document now
  // has. Runs only when the run was not cancelled; a throw fails the run.
  std::function<std::size_t(const DetectionFindings&)> commit;
  // Records that the run failed (for instance the document's status).
  std::function<void()> fail;
  // Called on the run's thread once everything was found, before the
  // findings are committed (tests hold a run there to act on it meanwhile).
  std::function<void()> before_commit;
};

// Message of the `error` event of a run that failed.
inline constexpr const char* kDetectionFailedMessage = "Detection failed";

// Runs the "patterns" stage with the user's rules over the job's text and
// writes the run's events into its log, in this order: `stage_start`,
// `detections_batch` (one per batch, text order), `stage_warning` with the
// reason "rule_budget_exhausted" when the rules' match budget ran out,
// `stage_complete`, then - once the commit hook stored the findings -
// `complete`. A failure instead ends with `error`. A cancelled run writes
// nothing more and stores nothing.
void run_detection_job(DetectionRun& run, const DetectionJob& job, const DetectionJobHooks& hooks);

}  // namespace veskor::backend::detection_runs
