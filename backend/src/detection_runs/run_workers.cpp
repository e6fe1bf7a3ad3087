#include "detection_runs/run_workers.hpp"

#include <vector>

namespace veskor::backend::detection_runs {

void RunWorkers::run(std::function<void()> job) {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    // Threads that ended after their idle time are joined here.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->ended) {
        ++it;
        continue;
      }
      ended.push_back(std::move(it->thread));
      it = workers_.erase(it);
    }
    if (unclaimed_idle_ > 0) {
      --unclaimed_idle_;
      handed_.push_back(std::move(job));
      wake_.notify_one();
    } else {
      Worker& worker = workers_.emplace_back();
      ++threads_started_;
      worker.thread = std::thread([this, &worker, job = std::move(job)]() mutable { work(worker, std::move(job)); });
    }
  }
  for (std::thread& thread : ended) thread.join();
}

void RunWorkers::work(Worker& self, std::function<void()> job) {
  while (true) {
    job();
    job = nullptr;
    std::unique_lock lock(mutex_);
    ++unclaimed_idle_;
    wake_.wait_for(lock, idle_for_, [&] { return !handed_.empty() || stopping_; });
    if (handed_.empty()) {
      // Idle too long or stopping, and no job was handed to this thread.
      --unclaimed_idle_;
      self.ended = true;
      ++threads_ended_;
      return;
    }
    // A job is waiting: whoever handed it over counted one idle thread as claimed.
    job = std::move(handed_.front());
    handed_.pop_front();
  }
}

void RunWorkers::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined one by one: a thread still working may hand nothing more over,
  // and the list's nodes stay where the threads know them.
  while (true) {
    std::thread thread;
    {
      std::lock_guard lock(mutex_);
      auto it = workers_.begin();
      while (it != workers_.end() && !it->thread.joinable()) ++it;
      if (it == workers_.end()) break;
      thread = std::move(it->thread);
    }
    thread.join();
  }
  std::lock_guard lock(mutex_);
  workers_.clear();
}

}  // namespace veskor::backend::detection_runs
