/*
 * Registers the service's detection runs and takes each one from start to being forgotten. start()
 * records a run under one mutex, both by id and as its document's active run, and hands a job to
 * the worker pool. That job runs the plan's work, settles the run, closes its log and calls
 * finished(), which queues the id among the retained runs. Past the retention limit, the oldest
 * run is dropped and its document-scoped key is remembered as gone, up to a limit of its own. Each
 * run's state lock decides whether settle or cancel wins.
 */
#include "detection_runs/run_registry.hpp"

#include <exception>

#include "log.hpp"
#include "util/random_id.hpp"

namespace veskor::backend::detection_runs {
namespace {

// Gone ids are remembered per document: a run id asked for under another
// document is unknown there.
std::string gone_key(std::string_view document_id, std::string_view run_id) {
  // Document and run id are joined by a line break, so "d1" with "r7" and "d2" with "r7" give
  // different keys.
  std::string key(document_id);
  key.push_back('\n');
  key.append(run_id);
  return key;
}

}  // namespace

// log_ is built from the members, because the parameters are already moved from by then; this
// depends on id_ and document_id_ being declared before log_.
DetectionRun::DetectionRun(std::string id, std::string document_id, std::size_t log_max_bytes)
    : id_(std::move(id)), document_id_(std::move(document_id)), log_(document_id_, id_, log_max_bytes) {}

bool DetectionRun::cancelled() const {
  std::lock_guard lock(state_mutex_);
  return state_ == State::Cancelled;
}

bool DetectionRun::active() const {
  std::lock_guard lock(state_mutex_);
  return state_ == State::Running;
}

bool DetectionRun::settle(const std::function<void()>& action) {
  std::lock_guard lock(state_mutex_);
  if (state_ != State::Running) return false;
  // Settled even when the action throws: the run has ended either way.
  state_ = State::Settled;
  action();
  return true;
}

bool DetectionRun::cancel() {
  {
    std::lock_guard lock(state_mutex_);
    if (state_ != State::Running) return false;
    state_ = State::Cancelled;
    // on_cancel_ runs while state_mutex_ is held, so a settle() cannot start its action until the
    // undoing is done. If on_cancel_ throws, the error is only logged and the run stays cancelled.
    if (on_cancel_) {
      try {
        on_cancel_();
      } catch (const std::exception& e) {
        log_line(std::string("a cancelled detection run could not be undone: ") + e.what());
      }
    }
  }
  log_.close();
  return true;
}

// The pool is stopped only after mutex_ is released. Each job ends in finished(), which takes
// mutex_, so joining the threads while holding it would never return.
DetectionRunRegistry::~DetectionRunRegistry() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [document, run] : active_) run->cancel();
  }
  workers_.stop();
}

std::variant<std::shared_ptr<DetectionRun>, DetectionRunRegistry::Conflict> DetectionRunRegistry::start(
    std::string_view document_id, bool force, const std::function<RunPlan()>& prepare) {
  std::shared_ptr<DetectionRun> run;
  std::function<void()> job;
  {
    std::lock_guard lock(mutex_);
    // An entry that is no longer active, because it was settled or cancelled but has not finished
    // yet, does not block a start; it is overwritten below.
    if (auto it = active_.find(document_id); it != active_.end() && it->second->active()) {
      if (!force) return Conflict{it->second->id()};
      it->second->cancel();
    }
    // prepare runs under mutex_, so two starts for one document cannot both pass the check above.
    // If prepare throws, nothing is registered yet.
    RunPlan plan = prepare();
    run = std::make_shared<DetectionRun>(util::random_uuid(), std::string(document_id),
                                         limits_.log_max_bytes);
    run->on_cancel_ = std::move(plan.on_cancel);
    runs_[run->id()] = run;
    active_[run->document_id()] = run;
    job = [this, run, work = std::move(plan.work)] {
      try {
        if (work) work(*run);
      } catch (const std::exception& e) {
        log_line(std::string("a detection run failed unexpectedly: ") + e.what());
      } catch (...) {
        log_line("a detection run failed unexpectedly");
      }
      // An empty action only moves a still-running run to Settled; a cancelled run answers false
      // and keeps its state.
      run->settle([] {});
      run->log().close();
      finished(run);
    };
  }
  // Handed over outside the lock: handing over may join threads that ended.
  workers_.run(std::move(job));
  return run;
}

DetectionRunRegistry::Found DetectionRunRegistry::find(std::string_view document_id,
                                                       std::string_view run_id) {
  std::lock_guard lock(mutex_);
  // A run still held but cancelled answers Gone, just as a forgotten one does.
  if (auto it = runs_.find(run_id); it != runs_.end() && it->second->document_id() == document_id) {
    if (it->second->cancelled()) return {Lookup::Gone, nullptr};
    return {Lookup::Found, it->second};
  }
  if (gone_.contains(gone_key(document_id, run_id))) return {Lookup::Gone, nullptr};
  return {Lookup::Unknown, nullptr};
}

DetectionRunRegistry::Cancel DetectionRunRegistry::cancel(std::string_view document_id,
                                                          std::string_view run_id) {
  std::lock_guard lock(mutex_);
  auto it = runs_.find(run_id);
  if (it == runs_.end() || it->second->document_id() != document_id) return Cancel::Unknown;
  return it->second->cancel() ? Cancel::Cancelled : Cancel::AlreadyEnded;
}

std::shared_ptr<DetectionRun> DetectionRunRegistry::active_run(std::string_view document_id) {
  std::lock_guard lock(mutex_);
  auto it = active_.find(document_id);
  if (it == active_.end() || !it->second->active()) return nullptr;
  return it->second;
}

void DetectionRunRegistry::finished(const std::shared_ptr<DetectionRun>& run) {
  std::lock_guard lock(mutex_);
  // Compared by pointer: after a forced restart, active_ already holds the newer run, and that
  // entry must stay.
  if (auto it = active_.find(run->document_id()); it != active_.end() && it->second == run) {
    active_.erase(it);
  }
  retained_.push_back(run->id());
  while (retained_.size() > limits_.retained_runs) forget_oldest_locked();
}

// Called with mutex_ held. With retained_runs 8, the ninth finished id drops the oldest from runs_
// into gone_. A key that is already present is not queued twice.
void DetectionRunRegistry::forget_oldest_locked() {
  const std::string id = retained_.front();
  retained_.pop_front();
  auto it = runs_.find(id);
  if (it == runs_.end()) return;
  std::string key = gone_key(it->second->document_id(), id);
  runs_.erase(it);
  if (gone_.insert(key).second) gone_order_.push_back(std::move(key));
  while (gone_order_.size() > limits_.remembered_gone) {
    gone_.erase(gone_order_.front());
    gone_order_.pop_front();
  }
}

}  // namespace veskor::backend::detection_runs
