#include "velta/task_pool.hpp"

#include <atomic>
#include <future>
#include <set>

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

TEST(TaskPool, RefusesWorkAfterShutdown) {
  velta::TaskPool pool(1);
  pool.shutdown();
  bool ran = false;
  pool.spawn([&] { ran = true; });
  EXPECT_FALSE(ran);
}

}  // namespace
