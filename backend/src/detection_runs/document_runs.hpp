#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include "detection_runs/detection_job.hpp"
#include "detection_runs/run_registry.hpp"
#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"
#include "rules/rule_store.hpp"
#include "settings/settings_service.hpp"

namespace veskor::backend::detection_runs {

// Detection runs of stored documents. Starting a run reads the document's
// text, the detection settings and the enabled rules, and sets the status
// "detecting"; the run then works on its own thread, where it also reads the
// people the user kept in the project's other documents, to find them here
// too (see project_people). When it completes, its
// findings replace the document's detections (keeping the user's review as
// it is at that moment, see carry_over_review), the rules' hit counts grow,
// the document stores the run's `detection_inputs` and `quality`, and its
// status becomes "detected" - all in one transaction (finish_detection). A
// cancelled run puts the status back and leaves the earlier detections; a
// failed one sets the status "error". A reader that goes away does not
// cancel a run.
class DocumentRuns {
 public:
  DocumentRuns(documents::DocumentStore& documents, documents::DetectionStore& detections,
               rules::RuleStore& rules, settings::SettingsService& settings,
               DetectionRunRegistry::Limits limits = {})
      : documents_(documents), detections_(detections), rules_(rules), settings_(settings), registry_(limits) {}

  enum class Refusal { DocumentNotFound, DocumentPurged };
  using Started = std::variant<std::shared_ptr<DetectionRun>, DetectionRunRegistry::Conflict, Refusal>;

  // Throws documents::SealingError when the text cannot be opened.
  Started start(std::string_view document_id, bool force);

  DetectionRunRegistry& registry() { return registry_; }

  // Detections per batch event (tests make it small).
  void set_batch_size(std::size_t size) { batch_size_ = size; }
  // Runs started from now on call `hold` on their own thread before they
  // commit, so a test can act on a run that is certainly still working.
  void set_commit_hold(std::function<void()> hold) {
    std::lock_guard lock(commit_hold_mutex_);
    commit_hold_ = std::move(hold);
  }
  // Runs started from now on call `hook` on their own thread while they
  // merge their findings with the document's current detections, inside
  // the commit (a test makes a change there).
  void set_merge_hook(std::function<void()> hook) {
    std::lock_guard lock(commit_hold_mutex_);
    merge_hook_ = std::move(hook);
  }
  // Called on the run's thread before a run's findings are stored, with the
  // document's id and the findings (the processing log counts them). What it
  // answers writes inside the transaction that stores the findings, so the
  // record and the findings are stored together or not at all.
  using Completed = std::function<documents::AlongFinish(const std::string& document_id,
                                                         const DetectionFindings& findings)>;
  void set_on_completed(Completed completed) {
    std::lock_guard lock(commit_hold_mutex_);
    on_completed_ = std::move(completed);
  }

 private:
  RunPlan plan(const documents::Document& document);

  documents::DocumentStore& documents_;
  documents::DetectionStore& detections_;
  rules::RuleStore& rules_;
  settings::SettingsService& settings_;
  std::size_t batch_size_ = 50;
  std::mutex commit_hold_mutex_;
  std::function<void()> commit_hold_;
  std::function<void()> merge_hook_;
  Completed on_completed_;
  DetectionRunRegistry registry_;  // last: its threads use the members above
};

// The `detection_inputs` of a run, camelCase as the page reads them:
// {language, depth, publicAuthoritiesArePii, ruleSig}.
nlohmann::json detection_inputs(const nlohmann::ordered_json& settings_record,
                                const std::vector<detection::UserRule>& enabled_rules);

// The `quality` a run stores: the extraction's warnings of the earlier
// quality kept, {warnings, rule_budget_exhausted, unresolved_surfaces}.
nlohmann::json run_quality(const std::optional<nlohmann::json>& earlier, bool rule_budget_exhausted);

}  // namespace veskor::backend::detection_runs
