#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "detection_runs/event_log.hpp"
#include "detection_runs/run_workers.hpp"

namespace veskor::backend::detection_runs {

// One detection run of one document, worked on a thread of its own (one
// reused from an earlier run, see RunWorkers). It ends
// exactly once: settled (its work stored its outcome, or recorded its
// failure) or cancelled (what the run would have stored is never stored).
class DetectionRun {
 public:
  DetectionRun(std::string id, std::string document_id, std::size_t log_max_bytes);
  DetectionRun(const DetectionRun&) = delete;
  DetectionRun& operator=(const DetectionRun&) = delete;

  const std::string& id() const { return id_; }
  const std::string& document_id() const { return document_id_; }
  RunEventLog& log() { return log_; }
  const RunEventLog& log() const { return log_; }

  bool cancelled() const;
  // Still running: neither settled nor cancelled.
  bool active() const;

  // Runs `action` and marks the run settled, unless it was cancelled first
  // (then answers false and runs nothing). A cancel that arrives meanwhile
  // waits for the action and then finds the run settled.
  bool settle(const std::function<void()>& action);

 private:
  friend class DetectionRunRegistry;
  enum class State { Running, Settled, Cancelled };

  // Running -> Cancelled, running `on_cancel` under the state lock; closes
  // the log. False when the run had already ended.
  bool cancel();

  const std::string id_;
  const std::string document_id_;
  RunEventLog log_;
  mutable std::mutex state_mutex_;
  State state_ = State::Running;
  std::function<void()> on_cancel_;
};

// What start() runs: `work` on the run's thread; `on_cancel` when the run is
// cancelled before it settled (for instance to put the document's status
// back).
struct RunPlan {
  std::function<void(DetectionRun&)> work;
  std::function<void()> on_cancel;
};

// The detection runs of the service: at most one active run per document,
// the finished ones kept for a while so that their streams can be resumed.
// A run id that was known but is kept no more (or a cancelled run) is
// "gone"; one never seen is "unknown". Safe for concurrent use.
class DetectionRunRegistry {
 public:
  struct Limits {
    // Finished runs whose events stay readable. Each log may hold up to
    // `log_max_bytes`, so this bounds the memory of finished runs.
    std::size_t retained_runs = 8;
    std::size_t remembered_gone = 4096;  // ids answered as gone afterwards
    std::size_t log_max_bytes = RunEventLog::kDefaultMaxBytes;
  };

  DetectionRunRegistry() : DetectionRunRegistry(Limits{}) {}
  explicit DetectionRunRegistry(Limits limits) : limits_(limits) {}
  // Cancels every active run and waits for the run threads.
  ~DetectionRunRegistry();
  DetectionRunRegistry(const DetectionRunRegistry&) = delete;
  DetectionRunRegistry& operator=(const DetectionRunRegistry&) = delete;

  struct Conflict {
    std::string active_run_id;
  };
  // Starts a run of the document. When one is active: without `force` the
  // answer is Conflict; with it the active run is cancelled first. `prepare`
  // is called after that, before the thread starts, and gives the plan; when
  // it throws, nothing is started and the exception passes on.
  std::variant<std::shared_ptr<DetectionRun>, Conflict> start(
      std::string_view document_id, bool force, const std::function<RunPlan()>& prepare);

  enum class Lookup { Found, Unknown, Gone };
  struct Found {
    Lookup lookup = Lookup::Unknown;
    std::shared_ptr<DetectionRun> run;  // for Found
  };
  // The run with this id, when it belongs to the document.
  Found find(std::string_view document_id, std::string_view run_id);

  enum class Cancel { Cancelled, AlreadyEnded, Unknown };
  Cancel cancel(std::string_view document_id, std::string_view run_id);

  // The active run of the document, if any.
  std::shared_ptr<DetectionRun> active_run(std::string_view document_id);

 private:
  void finished(const std::shared_ptr<DetectionRun>& run);
  void forget_oldest_locked();

  const Limits limits_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<DetectionRun>, std::less<>> runs_;   // by run id
  std::map<std::string, std::shared_ptr<DetectionRun>, std::less<>> active_; // by document id
  std::deque<std::string> retained_;                                         // finished, oldest first
  std::deque<std::string> gone_order_;
  std::set<std::string, std::less<>> gone_;
  std::atomic<std::uint64_t> counter_{0};
  RunWorkers workers_;  // last: its threads use the members above
};

}  // namespace veskor::backend::detection_runs
