// The end of a restart: the program is started anew; when that fails the
// process still ends with status 0, after saying why.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "../src/gtk/app_core.hpp"

namespace velta {
namespace {

TEST(Restart, AFailedRestartEndsWithStatusZeroAfterSayingWhy) {
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err[1], 2);
    ::setenv("APPIMAGE", "/nonexistent/Veskor.AppImage", 1);
    auto core = std::make_shared<AppCore>();
    core->restart_requested = true;
    core->exit_code = std::numeric_limits<int>::max();  // the restart request's code
    core->finish();
  }
  ::close(err[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("[velta] restart failed: could not start /nonexistent/Veskor.AppImage: No such file or directory"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace velta
