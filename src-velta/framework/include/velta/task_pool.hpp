#pragma once
// A pool of threads for blocking work (dialogs waited for, file and network
// I/O). Tasks run in submission order per free thread. The pool starts with
// `threads` workers and, when a task arrives while every worker is busy, adds
// one more, up to `max_threads`: a task stuck in a slow or hanging system
// call then holds its own thread and never the ones that other work needs.
// Added workers stay for the life of the pool.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velta {

// The most threads the application's blocking-task pool grows to.
inline constexpr unsigned kMaxBlockingThreads = 64;

class TaskPool {
 public:
  // `max_threads` below `threads` means a fixed pool of `threads`.
  explicit TaskPool(unsigned threads, unsigned max_threads = 0);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);
  // Stops accepting work, lets queued tasks finish and joins the threads.
  void shutdown();
  // The workers started so far.
  unsigned thread_count();

 private:
  void worker();
  void start_worker();  // with the lock held
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  unsigned max_threads_;
  unsigned idle_ = 0;
  bool stopping_ = false;
};

}  // namespace velta
