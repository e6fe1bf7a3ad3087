/*
 * Splits one text's scans over threads. threads_for asks for one thread plus one per 256 KiB of
 * text, at most four and no more than the core count. run_tasks lets the threads claim task
 * indices from a shared atomic counter. It keeps only the first exception thrown and stops handing
 * out tasks once a task fails.
 */
#include "detection/task_pool.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace veskor::backend::detection {

namespace {

constexpr std::size_t kBytesPerExtraThread = 256 * 1024;
constexpr unsigned kMostThreads = 4;

}  // namespace

unsigned threads_for(std::size_t bytes) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // For 600 KiB, 614400 / 262144 = 2, so 3 threads are wanted. hardware_concurrency may report 0,
  // which is why the max with 1 comes first.
  const std::size_t wanted = 1 + bytes / kBytesPerExtraThread;
  return static_cast<unsigned>(std::min<std::size_t>({wanted, kMostThreads, cores}));
}

void run_tasks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> guard(failure_lock);
        if (!failure) failure = std::current_exception();
        // Once next is set to count, every later fetch is count or more, so each loop ends after
        // its current task.
        next = count;  // the others stop after their current task
      }
    }
  };
  std::vector<std::thread> helpers;
  // Never more helpers than there are tasks beyond the first; with a count of 0 none start, and
  // work() returns at once.
  const std::size_t extra = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, count > 0 ? count - 1 : 0);
  helpers.reserve(extra);
  try {
    for (std::size_t i = 0; i < extra; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  }
  // The caller's thread works too, then joins every helper before any failure is rethrown.
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace veskor::backend::detection
