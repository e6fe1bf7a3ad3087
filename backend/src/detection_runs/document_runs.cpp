/*
 * Starts detection runs for stored documents and builds the plan each run executes. start refuses
 * missing or purged documents, then asks the registry to start a run; the registry calls plan in
 * its prepare step, which snapshots the text, enabled rules, settings and test hooks, sets the
 * status "detecting", and answers the work with an on_cancel that restores the earlier status. The
 * commit hook merges findings with the current detections through carry_over_review and stores
 * them with the run's inputs and quality via finish_detection; the fail hook sets "error".
 */
#include "detection_runs/document_runs.hpp"

#include <stdexcept>

#include "detection_runs/detection_job.hpp"
#include "detection_runs/project_people.hpp"
#include "detection_runs/review_carry_over.hpp"
#include "storage/deferred_checkpoint.hpp"

namespace veskor::backend::detection_runs {
namespace {

using Json = nlohmann::json;

// Thrown inside the registry's prepare step when the document vanished
// between the check and the start.
struct DocumentVanished {};

// The status a cancelled run returns to. A status "detecting" left behind
// by a run that never ended counts as not detected.
std::string status_to_restore(const std::string& status) {
  // For example "detecting" gives "uploaded", while "detected" stays "detected".
  return status == documents::kStatusDetecting ? documents::kStatusUploaded : status;
}

}  // namespace

// Missing settings fall back to language "both", depth "thorough" and publicAuthoritiesArePii
// false.
Json detection_inputs(const nlohmann::ordered_json& record, const std::vector<detection::UserRule>& rules) {
  auto value = [&](const char* key, Json fallback) {
    return record.contains(key) ? Json(record.at(key)) : fallback;
  };
  return {{"language", value("detection_language", "both")},
          {"depth", value("detection_depth", "thorough")},
          {"publicAuthoritiesArePii", value("public_authorities_are_pii", false)},
          {"ruleSig", rules::rule_signature(rules)}};
}

// Only earlier warnings whose stage is "extraction" are kept; an earlier value that is not an
// object with a warnings array yields an empty list.
Json run_quality(const std::optional<Json>& earlier, bool rule_budget_exhausted) {
  Json warnings = Json::array();
  if (earlier && earlier->is_object() && earlier->contains("warnings") &&
      earlier->at("warnings").is_array()) {
    for (const Json& warning : earlier->at("warnings")) {
      if (warning.is_object() && warning.value("stage", "") == "extraction") warnings.push_back(warning);
    }
  }
  return {{"warnings", warnings},
          {"rule_budget_exhausted", rule_budget_exhausted},
          {"unresolved_surfaces", Json::array()}};
}

DocumentRuns::Started DocumentRuns::start(std::string_view document_id, bool force) {
  const auto found = documents_.find(document_id);
  if (!found) return Refusal::DocumentNotFound;
  // Checked before the registry is asked, so a purged document never gets a run or a conflict.
  if (found->status == documents::kStatusPurged) return Refusal::DocumentPurged;
  try {
    // The prepare lambda throws DocumentVanished when the document is gone by then; the catch
    // below answers DocumentNotFound for it.
    auto started = registry_.start(document_id, force, [&] {
      // Read after an older run was cancelled, so its restored status is seen.
      auto document = documents_.get(document_id);
      if (!document) throw DocumentVanished{};
      return plan(*document);
    });
    // Anything other than a run is the registry's Conflict.
    if (auto* run = std::get_if<std::shared_ptr<DetectionRun>>(&started)) return *run;
    return std::get<DetectionRunRegistry::Conflict>(started);
  } catch (const DocumentVanished&) {
    return Refusal::DocumentNotFound;
  }
}

RunPlan DocumentRuns::plan(const documents::Document& document) {
  // Copied because the hooks and lambdas below outlive the document reference.
  const std::string id = document.id;
  DetectionJob job;
  job.text = document.text;
  job.rules = rules_.enabled_rules();
  job.batch_size = batch_size_;
  // Captured by value: the lambda is called later, on the run's thread.
  job.kept_people = [this, project_id = document.project_id, id](std::string_view text) {
    return project_people(detections_, project_id, id, text);
  };
  // Computed at start, so settings changed during the run do not alter what the run stores.
  Json inputs = detection_inputs(settings_.record(), job.rules);
  std::optional<Json> earlier_quality = document.quality;
  // Read before the status is set to "detecting"; read afterwards it would always map to
  // "uploaded".
  const std::string restore = status_to_restore(document.status);
  {
    // Lost in a crash, this status would be undone at the next start anyway
    // (see reset_interrupted_detections); the run's result is stored in full.
    storage::DeferredCheckpoint deferred;
    documents_.set_status(id, documents::kStatusDetecting);
  }

  DetectionJobHooks hooks;
  std::function<void()> merge_hook;
  Completed completed;
  {
    // Copied under the lock, so a later set_* call affects only runs started after it.
    std::lock_guard lock(commit_hold_mutex_);
    hooks.before_commit = commit_hold_;
    merge_hook = merge_hook_;
    completed = on_completed_;
  }
  // Captures `this`; the registry is declared last so its threads end before the stores they use.
  hooks.commit = [this, id, inputs, earlier_quality, merge_hook, completed](const DetectionFindings& findings) {
    documents::FinishedDetection finished;
    // Runs inside finish_detection against the detections as they are then, so review done during
    // the run is kept.
    finished.merge = [&](const std::vector<documents::StoredDetection>& current) {
      if (merge_hook) merge_hook();
      return carry_over_review(findings.detections, current);
    };
    finished.detection_inputs = inputs;
    finished.quality = run_quality(earlier_quality, findings.rule_budget_exhausted);
    finished.rule_hits = findings.rule_hits;
    if (completed) finished.along = completed(id, findings);
    auto stored = detections_.finish_detection(id, finished);
    // The throw makes run_detection_job record the run as failed.
    if (!stored) throw std::runtime_error("the document no longer exists");
    return stored->size();
  };
  hooks.fail = [this, id] { documents_.set_status(id, documents::kStatusError); };

  RunPlan plan;
  plan.work = [job = std::move(job), hooks = std::move(hooks)](DetectionRun& run) {
    run_detection_job(run, job, hooks);
  };
  // Runs when the run is cancelled, putting back the status read in this plan.
  plan.on_cancel = [this, id, restore] { documents_.set_status(id, restore); };
  return plan;
}

}  // namespace veskor::backend::detection_runs
