#include "velta/task_pool.hpp"

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(TaskPool, RunsEveryTaskAndDrainsOnShutdown) {
  std::atomic<int> done{0};
  {
    velta::TaskPool pool(3);
    for (int i = 0; i < 200; ++i) pool.spawn([&] { done.fetch_add(1); });
    pool.shutdown();
  }
  EXPECT_EQ(done.load(), 200);
}

TEST(TaskPool, BlockingTasksRunConcurrently) {
  velta::TaskPool pool(2);
  std::promise<void> first_started, release;
  auto release_future = release.get_future().share();
  pool.spawn([&first_started, release_future] {
    first_started.set_value();
    release_future.wait();
  });
  first_started.get_future().wait();
  // The first task blocks; the second must still run on the other thread.
  std::promise<void> second_ran;
  pool.spawn([&] { second_ran.set_value(); });
  EXPECT_EQ(second_ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  release.set_value();
  pool.shutdown();  // the tasks end before the promises they use go away
}

// Tasks stuck for good (a read that never returns) take only their own
// threads: the pool grows past its core size for the task after them, and
// stops growing at its bound.
TEST(TaskPool, GrowsPastStuckTasksUpToItsBound) {
  velta::TaskPool pool(2, 6);
  std::promise<void> release;
  auto release_future = release.get_future().share();
  std::atomic<int> started{0};
  for (int i = 0; i < 6; ++i)
    pool.spawn([&started, release_future] {
      started.fetch_add(1);
      release_future.wait();
    });
  // All six run at once although the pool began with two threads.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (started.load() < 6 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(started.load(), 6);
  EXPECT_EQ(pool.thread_count(), 6u);

  // At the bound, one more task waits for a free thread instead.
  std::promise<void> queued_ran;
  pool.spawn([&] { queued_ran.set_value(); });
  auto queued = queued_ran.get_future();
  EXPECT_EQ(queued.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(pool.thread_count(), 6u);
  release.set_value();
  EXPECT_EQ(queued.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  pool.shutdown();
}

// Idle workers are used before new ones are started.
TEST(TaskPool, ReusesIdleThreads) {
  velta::TaskPool pool(2, 8);
  for (int i = 0; i < 50; ++i) {
    std::promise<void> ran;
    pool.spawn([&] { ran.set_value(); });
    ran.get_future().wait();
  }
  EXPECT_LE(pool.thread_count(), 3u);  // a finished worker is counted idle a moment later
  pool.shutdown();
}

TEST(TaskPool, RefusesWorkAfterShutdown) {
  velta::TaskPool pool(1);
  pool.shutdown();
  bool ran = false;
  pool.spawn([&] { ran = true; });
  EXPECT_FALSE(ran);
}

}  // namespace
