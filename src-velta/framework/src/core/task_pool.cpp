#include "velta/task_pool.hpp"

#include <algorithm>

namespace velta {

TaskPool::TaskPool(unsigned threads, unsigned max_threads) {
  if (threads == 0) threads = 1;
  max_threads_ = std::max(threads, max_threads);
  std::lock_guard lock(mutex_);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) start_worker();
}

void TaskPool::start_worker() {
  ++idle_;  // counted idle from its start, before it first waits
  threads_.emplace_back([this] { worker(); });
}

TaskPool::~TaskPool() { shutdown(); }

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
    // Every worker busy (or already claimed by an earlier queued task):
    // one more thread takes this task instead of waiting behind them.
    if (queue_.size() > idle_ && threads_.size() < max_threads_) start_worker();
  }
  wake_.notify_one();
}

void TaskPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& t : threads) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    else if (t.joinable()) t.detach();
  }
}

unsigned TaskPool::thread_count() {
  std::lock_guard lock(mutex_);
  return unsigned(threads_.size());
}

void TaskPool::worker() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      --idle_;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    std::lock_guard lock(mutex_);
    ++idle_;
  }
}

}  // namespace velta
