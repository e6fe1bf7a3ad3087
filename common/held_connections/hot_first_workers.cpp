/*
 * Runs queued jobs on at most `max_workers_` threads and always hands a new job to the worker that
 * went idle most recently. `enqueue` appends to the shared deque under `mutex_`, then wakes the
 * top of the `idle_` stack through that worker's own condition variable, or starts a thread while
 * fewer than the cap exist. Each worker drains the deque, then pushes itself onto `idle_` and
 * waits. `shutdown` sets `stopping_`, wakes every worker and joins them; workers finish the queue
 * before they return.
 */
#include "held_connections/hot_first_workers.hpp"

#include <algorithm>

namespace veskor {

// A cap of 0 becomes 1, so `enqueue` can always start at least one thread.
HotFirstWorkers::HotFirstWorkers(std::size_t max_workers) : max_workers_(std::max<std::size_t>(max_workers, 1)) {}

HotFirstWorkers::~HotFirstWorkers() { shutdown(); }

void HotFirstWorkers::enqueue(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (stopping_) return;  // the stopping workers still work it
  if (!idle_.empty()) {
    Worker* next = idle_.back();
    idle_.pop_back();
    // `woken` is set under the lock before the notify, so the wait's predicate tells a real
    // hand-off from a spurious wakeup.
    next->woken = true;
    next->wake.notify_one();
  } else if (workers_.size() < max_workers_) {
    auto& worker = *workers_.emplace_back(std::make_unique<Worker>());
    // The `Worker` lives behind a `unique_ptr`, so `&worker` stays valid when `workers_` grows.
    worker.thread = std::thread([this, &worker] { work(worker); });
  }
}

void HotFirstWorkers::work(Worker& self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // what the job holds is released before the next one
      lock.lock();
      continue;
    }
    if (stopping_) return;
    self.woken = false;
    idle_.push_back(&self);
    self.wake.wait(lock, [&] { return self.woken || stopping_; });
    // Woken only by `stopping_`, the worker is still listed in `idle_` and removes itself. When
    // `enqueue` woke it, `enqueue` had already popped it.
    if (!self.woken) idle_.erase(std::find(idle_.begin(), idle_.end(), &self));
  }
}

void HotFirstWorkers::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& worker : workers_) {
      worker->wake.notify_one();
      // The threads are joined only after the lock is released, because the workers need `mutex_`
      // to drain the remaining jobs.
      if (worker->thread.joinable()) threads.push_back(std::move(worker->thread));
    }
  }
  for (auto& thread : threads) thread.join();
}

std::size_t HotFirstWorkers::started() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

std::size_t HotFirstWorkers::idle() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

}  // namespace veskor
