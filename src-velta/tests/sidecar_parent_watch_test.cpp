#include "lib/sidecar/sidecar_parent_watch.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace veskor {
namespace {

using namespace std::chrono_literals;

TEST(AutomationMode, OnlyTheExactValueOneCounts) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"1", true}, {nullptr, false}, {"true", false}, {"1 ", false}, {" 1", false},
               {"01", false}, {"0", false}, {"", false}};
  for (const auto& c : cases) {
    if (c.value) ::setenv("VESKOR_E2E_AUTOMATION", c.value, 1);
    else ::unsetenv("VESKOR_E2E_AUTOMATION");
    EXPECT_EQ(automation_mode_requested(), c.on) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("VESKOR_E2E_AUTOMATION");
}

// A grandchild records its parent and watches it; the parent then ends; the
// grandchild reports through a pipe that it noticed.
TEST(ParentWatch, ReturnsOnceTheParentHasEnded) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t middle = ::fork();
  ASSERT_GE(middle, 0);
  if (middle == 0) {
    int recorded[2];
    if (::pipe(recorded) != 0) ::_exit(2);
    const pid_t watcher = ::fork();
    if (watcher == 0) {
      const pid_t parent = ::getppid();
      (void)!::write(recorded[1], "r", 1);  // the parent may end from now on
      const auto started = std::chrono::steady_clock::now();
      wait_until_parent_changes(parent, 50ms);
      const char answer = std::chrono::steady_clock::now() - started < 5s ? 'y' : 'n';
      (void)!::write(report[1], &answer, 1);
      ::_exit(0);
    }
    char byte;
    (void)!::read(recorded[0], &byte, 1);
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  ::waitpid(middle, &status, 0);
  char answer = 0;
  EXPECT_EQ(::read(report[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  ::close(report[0]);
}

TEST(ParentWatch, ChecksOnlyAfterOneInterval) {
  const auto started = std::chrono::steady_clock::now();
  // A recorded id that is not ours ends the wait at the first check, one
  // interval in; our own parent keeps it going.
  wait_until_parent_changes(::getppid() + 1, 100ms);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

}  // namespace
}  // namespace veskor
