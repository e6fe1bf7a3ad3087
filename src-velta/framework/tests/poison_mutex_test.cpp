/*
 * Tests PoisonMutex, a lock around a value that becomes poisoned when an exception leaves a scope
 * holding its guard. lock() returns a result that reports poisoning and still gives the value
 * through guard(), while ok() gives nothing when poisoned and releases the lock. The cases cover a
 * caught exception, locking from a destructor during unwinding, a failing holder on another thread
 * and exclusion under eight threads.
 */
#include "velta/poison_mutex.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using velta::PoisonMutex;

TEST(PoisonMutex, GuardGivesAccessAndReleasesTheLock) {
  // The arguments construct the vector in place, here two sevens.
  PoisonMutex<std::vector<int>> numbers(2, 7);
  {
    auto locked = numbers.lock();
    EXPECT_FALSE(locked.poisoned());
    locked.guard()->push_back(9);
  }
  auto again = numbers.lock();
  EXPECT_EQ(*again.guard(), (std::vector<int>{7, 7, 9}));
  EXPECT_FALSE(numbers.is_poisoned());
}

TEST(PoisonMutex, ExceptionLeavingAGuardedScopePoisons) {
  PoisonMutex<std::string> text("before");
  // into_guard keeps the lock for the whole block. The throw leaves the block with the guard
  // alive, which poisons the mutex and leaves the half-written value behind.
  EXPECT_THROW(
      {
        auto guard = text.lock().into_guard();
        *guard = "half-";
        throw std::runtime_error("failed midway");
      },
      std::runtime_error);

  EXPECT_TRUE(text.is_poisoned());
  auto locked = text.lock();
  EXPECT_TRUE(locked.poisoned());
  EXPECT_EQ(*locked.guard(), "half-");  // the value stays reachable
}

TEST(PoisonMutex, ExceptionCaughtInsideTheGuardedScopeDoesNotPoison) {
  PoisonMutex<int> value(1);
  {
    auto guard = value.lock().into_guard();
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
      *guard = 2;
    }
  }
  EXPECT_FALSE(value.is_poisoned());
  EXPECT_EQ(**value.lock().ok(), 2);
}

// Taking and releasing the lock inside a destructor run by unwinding must not poison, so poisoning
// cannot hang on unwinding alone.
TEST(PoisonMutex, LockingDuringUnwindingDoesNotPoisonByItself) {
  PoisonMutex<int> value(0);
  struct TouchesOnUnwind {
    PoisonMutex<int>& mutex;
    ~TouchesOnUnwind() { *mutex.lock().guard() += 1; }
  };
  EXPECT_THROW(
      {
        TouchesOnUnwind touch{value};
        throw std::runtime_error("unwinding");
      },
      std::runtime_error);
  EXPECT_FALSE(value.is_poisoned());
  EXPECT_EQ(*value.lock().guard(), 1);
}

TEST(PoisonMutex, OkAnswersNothingWhenPoisonedAndReleasesTheLock) {
  PoisonMutex<int> value(5);
  velta::poison_for_testing(value);
  EXPECT_TRUE(value.is_poisoned());
  EXPECT_FALSE(value.lock().ok().has_value());
  // The refused lock was released: taking it again does not block.
  EXPECT_EQ(*value.lock().guard(), 5);
}

TEST(PoisonMutex, FailingHolderOnAnotherThreadPoisonsForEveryone) {
  PoisonMutex<int> counter(0);
  std::thread worker([&] {
    try {
      auto guard = counter.lock().into_guard();
      *guard = 1;
      throw std::runtime_error("worker failed");
    } catch (const std::runtime_error&) {
    }
  });
  worker.join();
  EXPECT_TRUE(counter.lock().poisoned());
}

// Eight threads each do a split read-then-write increment 10,000 times. Any overlap of holders
// would lose updates and fall short of 80000.
TEST(PoisonMutex, ExcludesConcurrentHolders) {
  PoisonMutex<long> counter(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        auto guard = counter.lock().into_guard();
        const long seen = *guard;
        *guard = seen + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(*counter.lock().guard(), 80000);
}

}  // namespace
