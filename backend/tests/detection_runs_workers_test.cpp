// The threads detection runs work on: a run never waits for another, a
// finished run's thread takes the next one, and stopping waits for the runs
// handed over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "detection_runs/run_workers.hpp"

namespace veskor::backend::detection_runs {
namespace {

using namespace std::chrono_literals;

TEST(RunWorkers, ARunNeverWaitsForAnotherOne) {
  RunWorkers workers;
  // Each run waits for the next one to start: one thread for all would hang.
  constexpr int kRuns = 6;
  std::promise<void> started[kRuns];
  std::atomic<int> finished{0};
  for (int i = 0; i < kRuns; ++i) {
    workers.run([&, i] {
      started[i].set_value();
      if (i + 1 < kRuns) started[i + 1].get_future().wait();
      ++finished;
    });
  }
  workers.stop();
  EXPECT_EQ(finished, kRuns);
}

TEST(RunWorkers, AFinishedRunsThreadTakesTheNextOne) {
  RunWorkers workers;
  std::thread::id first;
  std::promise<void> done;
  workers.run([&] {
    first = std::this_thread::get_id();
    done.set_value();
  });
  done.get_future().wait();
  // The thread becomes idle right after its job; give it a moment to get there.
  std::thread::id later;
  for (int attempt = 0; attempt < 200 && later != first; ++attempt) {
    std::this_thread::sleep_for(1ms);
    std::promise<std::thread::id> ran;
    workers.run([&] { ran.set_value(std::this_thread::get_id()); });
    later = ran.get_future().get();
  }
  EXPECT_EQ(later, first);
}

TEST(RunWorkers, AnIdleThreadEndsAndANewOneTakesOver) {
  RunWorkers workers(1ms);
  for (std::size_t i = 1; i <= 5; ++i) {
    std::promise<void> ran;
    workers.run([&] { ran.set_value(); });
    ran.get_future().wait();
    // Nothing else is handed over: the run's thread ends after its idle time.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (workers.threads_ended() < i && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    ASSERT_EQ(workers.threads_ended(), i);
    // The next run found no idle thread and had a new one started.
    EXPECT_EQ(workers.threads_started(), i);
  }
  workers.stop();
  EXPECT_EQ(workers.threads_started(), 5u);
  EXPECT_EQ(workers.threads_ended(), 5u);
}

TEST(RunWorkers, StoppingWaitsForEveryRunHandedOver) {
  std::atomic<int> finished{0};
  {
    RunWorkers workers;
    for (int i = 0; i < 10; ++i) {
      workers.run([&] {
        std::this_thread::sleep_for(5ms);
        ++finished;
      });
    }
  }
  EXPECT_EQ(finished, 10);
}

}  // namespace
}  // namespace veskor::backend::detection_runs
