#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veskor {

// Up to `max_workers` threads working queued jobs in order. A job goes to
// the worker that went idle last, and a new thread starts only when none is
// idle. So a few hot threads do the usual work and the rest are never
// started: each thread that once ran a heavy request keeps its stack pages
// and its allocator cache resident, and a pool that woke its workers in turn
// let every one of them do that, so memory grew with each request until all
// had.
class HotFirstWorkers {
 public:
  explicit HotFirstWorkers(std::size_t max_workers);
  HotFirstWorkers(const HotFirstWorkers&) = delete;
  HotFirstWorkers& operator=(const HotFirstWorkers&) = delete;
  ~HotFirstWorkers();

  void enqueue(std::function<void()> job);
  // Works every queued job, then ends the threads.
  void shutdown();

  // How many threads were started so far, and how many of them wait for a job.
  std::size_t started() const;
  std::size_t idle() const;

 private:
  struct Worker {
    std::condition_variable wake;
    bool woken = false;
    std::thread thread;
  };
  void work(Worker& self);

  const std::size_t max_workers_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Worker*> idle_;  // the one idle longest first, the one to wake last
  bool stopping_ = false;
};

}  // namespace veskor
