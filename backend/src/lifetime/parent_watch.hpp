#pragma once

#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

namespace veskor::backend::lifetime {

// The signal the kernel sends when the thread that started this process
// ends. It is not SIGTERM on purpose: a host may start the backend from a
// short-lived thread, and that thread's end is no reason to stop. On this
// signal the watcher only checks whether the parent process itself is gone.
inline constexpr int kParentDeathSignal = SIGUSR2;

// Prepares the process for StopWatcher. Call once, first thing, before any
// other thread exists: blocks SIGTERM, SIGINT and kParentDeathSignal (so that
// only the watcher receives them), ignores SIGPIPE, records the parent and
// asks the kernel for kParentDeathSignal. Returns the recorded parent, or -1
// when the parent was already gone by the time the request took effect.
pid_t arm_parent_watch();

// Runs a thread that calls `on_stop` once, with the reason, when SIGTERM or
// SIGINT arrives or when the parent recorded by arm_parent_watch() has ended
// (this process was handed to another parent).
class StopWatcher {
 public:
  StopWatcher(pid_t original_parent, std::function<void(const std::string& reason)> on_stop);
  ~StopWatcher();
  StopWatcher(const StopWatcher&) = delete;
  StopWatcher& operator=(const StopWatcher&) = delete;

 private:
  void watch();

  pid_t original_parent_;
  std::function<void(const std::string&)> on_stop_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace veskor::backend::lifetime
