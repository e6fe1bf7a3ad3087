// The launch waits, bounded, for the start page's first question before it
// stores the managed origin.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lib/start_page_latch.hpp"

namespace veskor {
namespace {

using namespace std::chrono_literals;

TEST(StartPageLatch, WaitsUntilThePageAsksOrTheLimitPasses) {
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(wait_for_start_page(200ms));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);

  std::thread page([] {
    std::this_thread::sleep_for(100ms);
    note_start_page_asked();
  });
  started = std::chrono::steady_clock::now();
  EXPECT_TRUE(wait_for_start_page(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  page.join();
  // Once asked, later launches in the process do not wait.
  EXPECT_TRUE(wait_for_start_page(0ms));
}

}  // namespace
}  // namespace veskor
