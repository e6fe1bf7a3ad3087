#pragma once

// The threads detection runs are worked on. A run is handed to a thread left
// idle by an earlier run, or to a new one when none is idle, so runs never
// wait for each other; a thread idle for a while ends. Reusing threads spares
// each run a thread's start and the teardown of what the matcher keeps per
// thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <condition_variable>
#include <thread>

namespace veskor::backend::detection_runs {

class RunWorkers {
 public:
  explicit RunWorkers(std::chrono::milliseconds idle_for = std::chrono::seconds(30)) : idle_for_(idle_for) {}
  // Waits for every job handed over; see stop().
  ~RunWorkers() { stop(); }
  RunWorkers(const RunWorkers&) = delete;
  RunWorkers& operator=(const RunWorkers&) = delete;

  // Starts `job` on an idle thread or a new one, at once.
  void run(std::function<void()> job);

  // Lets every job handed over finish, then ends the threads. No job may be
  // handed over after this.
  void stop();

  // How many threads were started and how many ended so far.
  std::size_t threads_started() const { return threads_started_.load(); }
  std::size_t threads_ended() const { return threads_ended_.load(); }

 private:
  struct Worker {
    std::thread thread;
    bool ended = false;
  };
  void work(Worker& self, std::function<void()> job);

  const std::chrono::milliseconds idle_for_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::list<Worker> workers_;                  // guarded by mutex_
  std::deque<std::function<void()>> handed_;   // jobs for idle threads that claimed them
  std::size_t unclaimed_idle_ = 0;             // idle threads no job is handed to yet
  bool stopping_ = false;
  std::atomic<std::size_t> threads_started_{0};
  std::atomic<std::size_t> threads_ended_{0};
};

}  // namespace veskor::backend::detection_runs
