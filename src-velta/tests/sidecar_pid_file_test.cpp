/*
 * Exercises the backend's pid file: parsing its text, refusing numbers that would signal more than
 * one process, recognising a backend by its command line, clearing a stale backend and recording a
 * new pid. clear_stale_backend_at combines the first three checks. The tests hand it real
 * processes, started through bash's exec -a so that ps shows a chosen command line, and capture
 * stderr to compare the exact message of each outcome. Whether the file is removed differs by
 * outcome, so each test checks it.
 */
#include "lib/sidecar/sidecar_pid_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "lib/sidecar/sidecar_process.hpp"
#include "sidecar_test_support.hpp"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using std::string;
using testing::read_text;
using testing::ScratchDir;
using testing::StderrCapture;

// Surrounding whitespace, whether ASCII or the multi-byte sequences of the fourth case, is
// trimmed, and leading zeros are ignored. 4294967295 is the largest accepted value, and one more
// fails rather than wrapping. Only a single leading plus is allowed; minus, hex, inner spaces,
// trailing letters and the non-ASCII digit all fail.
TEST(PidFileText, ParsesAnUnsignedDecimalWithOptionalPlus) {
  struct Case {
    string text;
    std::optional<std::uint32_t> pid;
  } cases[] = {
      {"1234", 1234},
      {"+1234", 1234},
      {" \t1234\n", 1234},
      {"\xC2\xA0" "77\xE2\x80\x83", 77},
      {"007", 7},
      {"0", 0},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-5", std::nullopt},
      {"++5", std::nullopt},
      {"12 34", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // a non-ASCII digit
  };
  for (const auto& c : cases) EXPECT_EQ(parse_pid_file_text(c.text), c.pid) << c.text;
}

// 2147483647 is the largest value that stays positive as a 32-bit pid_t. Anything above it is
// refused, as is 0, since kill treats 0 and negative ids as process groups.
TEST(PidFileText, OnlyPidsOfSingleProcessesAreSignalled) {
  EXPECT_FALSE(names_single_process(0));
  EXPECT_TRUE(names_single_process(1));
  EXPECT_TRUE(names_single_process(2147483647u));
  EXPECT_FALSE(names_single_process(2147483648u));
  EXPECT_FALSE(names_single_process(4294967295u));
}

// Case and spacing both matter: the capitalised path and the doubled space each fail to match, and
// an empty command line never marks a backend.
TEST(StaleBackendMarkers, AreCaseSensitiveSubstrings) {
  EXPECT_TRUE(command_line_marks_backend("/opt/Veskor/backend/veskor-backend serve --port 0"));
  EXPECT_TRUE(command_line_marks_backend("python -m veskor serve"));
  EXPECT_FALSE(command_line_marks_backend("/usr/bin/Veskor-Backend"));
  EXPECT_FALSE(command_line_marks_backend("veskor  serve"));
  EXPECT_FALSE(command_line_marks_backend(""));
}

// A child whose command line shows `argv0`, running until killed.
pid_t start_sleeper(const string& argv0) {
  // exec -a replaces bash with sleep and gives it argv0 as its zeroth argument, so ps later shows
  // argv0. A failed spawn returns -1.
  SpawnRequest request;
  request.program = "/bin/bash";
  request.args = {"-c", "exec -a '" + argv0 + "' sleep 60"};
  request.env = current_environment();
  auto spawned = spawn_child(request);
  if (!std::holds_alternative<SpawnedChild>(spawned)) return -1;
  const pid_t pid = std::get<SpawnedChild>(spawned).pid;
  // Until the exec has happened ps shows bash's own command line.
  for (int i = 0; i < 200; ++i) {
    // The loop polls for up to 200 rounds of 10ms and returns the pid even if the name never
    // showed, leaving the caller's own checks to fail. The command= form prints the full command
    // line with no header.
    auto shown = run_and_capture_stdout("ps", {"-p", std::to_string(pid), "-o", "command="});
    if (shown && shown->starts_with(argv0)) break;
    std::this_thread::sleep_for(10ms);
  }
  return pid;
}

// Each test gets its own scratch folder, so backend.pid never carries over between tests.
// write_pid_file adds no newline of its own.
class StaleBackend : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::filesystem::path pid_file() const { return dir.path() / "backend.pid"; }
  void write_pid_file(const string& text) const { std::ofstream(pid_file()) << text; }
};

TEST_F(StaleBackend, KillsAProcessThatIsABackendAndRemovesTheFile) {
  const pid_t stale = start_sleeper("/opt/veskor-backend serve");
  ASSERT_GT(stale, 0);
  write_pid_file(std::to_string(stale) + "\n");
  // Only the call's stderr is captured, and it is restored before the assertions so the test's own
  // output is not swallowed.
  StderrCapture err;
  clear_stale_backend_at(pid_file());
  err.restore();
  // wait_child's status proves the sleeper ended by SIGKILL.
  const auto status = wait_child(stale);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  EXPECT_EQ(err.text(), "[velta] Killing stale backend PID " + std::to_string(stale) + "\n");
  EXPECT_FALSE(std::filesystem::exists(pid_file()));
}

TEST_F(StaleBackend, LeavesAnyOtherProcessAloneAndStillRemovesTheFile) {
  const pid_t other = start_sleeper("innocent-sleeper");
  ASSERT_GT(other, 0);
  // The leading plus checks that the parser's accepted forms reach the clearing path as well.
  write_pid_file("+" + std::to_string(other));
  StderrCapture err;
  clear_stale_backend_at(pid_file());
  err.restore();
  EXPECT_EQ(::kill(other, 0), 0) << "the process must still run";
  EXPECT_EQ(err.text(), "[velta] Stale PID " + std::to_string(other) + " is not a veskor backend — not killing\n");
  EXPECT_FALSE(std::filesystem::exists(pid_file()));
  ::kill(other, SIGKILL);
  wait_child(other);
}

// Whether `pid` has ended (gone, or a zombie waiting for its new parent).
bool process_ended(pid_t pid) {
  // A missing stat file means the process is gone. The state letter sits two bytes after the last
  // ')', which is searched from the end because the parenthesised command name may itself contain
  // ')'. A zombie counts as ended, since the test is not its parent and cannot reap it.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  return close != string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A backend recorded by another instance that still runs: the pid file names
// it, but its host (here a child of the test, so with the test's command
// name) lives. It is left running with its file; once its host is gone it is
// stale and killed.
TEST_F(StaleBackend, ABackendWhoseHostStillRunsIsLeftAlone) {
  int from_host[2];
  // O_CLOEXEC keeps the pipe out of the exec'd backend.
  ASSERT_EQ(::pipe2(from_host, O_CLOEXEC), 0);
  const pid_t host = ::fork();
  ASSERT_GE(host, 0);
  // The host forks the backend, reports the backend's pid and then pauses, staying alive as the
  // backend's parent until the test kills it.
  if (host == 0) {
    const pid_t backend = ::fork();
    if (backend == 0) {
      ::execl("/bin/bash", "bash", "-c", "exec -a '/opt/veskor-backend serve' sleep 60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    (void)!::write(from_host[1], &backend, sizeof backend);
    ::pause();
    ::_exit(0);
  }
  ::close(from_host[1]);
  pid_t backend = -1;
  ASSERT_EQ(::read(from_host[0], &backend, sizeof backend), static_cast<ssize_t>(sizeof backend));
  ::close(from_host[0]);
  for (int i = 0; i < 200; ++i) {
    auto shown = run_and_capture_stdout("ps", {"-p", std::to_string(backend), "-o", "command="});
    if (shown && shown->starts_with("/opt/veskor-backend")) break;
    std::this_thread::sleep_for(10ms);
  }
  write_pid_file(std::to_string(backend));

  StderrCapture err;
  // With its host alive the backend is spared and the message names the host. Unlike every other
  // outcome, the file stays.
  clear_stale_backend_at(pid_file());
  err.restore();
  EXPECT_EQ(::kill(backend, 0), 0) << "the backend of a running host must still run";
  EXPECT_EQ(err.text(), "[velta] Backend PID " + std::to_string(backend) + " belongs to the running host PID " +
                            std::to_string(host) + " — not killing\n");
  EXPECT_TRUE(std::filesystem::exists(pid_file()));

  // Its host ends without stopping it: now it is stale.
  ::kill(host, SIGKILL);
  ::waitpid(host, nullptr, 0);
  StderrCapture again;
  clear_stale_backend_at(pid_file());
  again.restore();
  EXPECT_EQ(again.text(), "[velta] Killing stale backend PID " + std::to_string(backend) + "\n");
  EXPECT_FALSE(std::filesystem::exists(pid_file()));
  // The backend was reparented when its host died, so it cannot be waited for here. Polling for up
  // to 5s until it is gone or a zombie takes the place of wait_child.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!process_ended(backend) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(process_ended(backend));
  if (!process_ended(backend)) ::kill(backend, SIGKILL);
}

// 2147483000 passes names_single_process, so a pid with no process behind it reaches the
// command-line check. It is reported as not a backend, and the file is removed.
TEST_F(StaleBackend, APidThatNamesNoProcessIsNotABackend) {
  // Far above any pid the kernel hands out by default, yet a valid pid_t.
  write_pid_file("2147483000");
  StderrCapture err;
  clear_stale_backend_at(pid_file());
  err.restore();
  EXPECT_EQ(err.text(), "[velta] Stale PID 2147483000 is not a veskor backend — not killing\n");
  EXPECT_FALSE(std::filesystem::exists(pid_file()));
}

// Trace: "", "abc" and "-1" fail to parse, and "4294967296" overflows. "0", "2147483648" and
// "4294967295" parse but are refused as group-wide ids. Every case deletes the file and prints
// nothing.
TEST_F(StaleBackend, UnusableFileContentsAreRemovedSilentlyWithoutSignals) {
  // 0 and values above the largest pid would reach whole process groups.
  for (const string text : {"", "abc", "-1", "0", "2147483648", "4294967295", "4294967296"}) {
    write_pid_file(text);
    StderrCapture err;
    clear_stale_backend_at(pid_file());
    err.restore();
    EXPECT_EQ(err.text(), "") << text;
    EXPECT_FALSE(std::filesystem::exists(pid_file())) << text;
  }
}

// A missing file prints nothing. A file whose bytes are not valid UTF-8, or a folder at the same
// path, cannot be read as text and is left in place, again silently. One capture spans both of
// those calls.
TEST_F(StaleBackend, AnUnreadableFileIsLeftInPlace) {
  {
    StderrCapture err;
    clear_stale_backend_at(pid_file());  // absent
    EXPECT_EQ(err.text(), "");
  }
  write_pid_file("12\xFF");
  StderrCapture err;
  clear_stale_backend_at(pid_file());
  EXPECT_TRUE(std::filesystem::exists(pid_file()));
  std::filesystem::remove(pid_file());
  std::filesystem::create_directory(pid_file());  // a folder cannot be read as text
  clear_stale_backend_at(pid_file());
  err.restore();
  EXPECT_EQ(err.text(), "");
  EXPECT_TRUE(std::filesystem::is_directory(pid_file()));
}

TEST(RecordBackendPid, WritesTheBareNumberCreatingTheFolder) {
  ScratchDir dir;
  const auto file = dir.path() / "nested" / "data" / "backend.pid";
  StderrCapture err;
  // Trace: the nested and data folders are created, the file holds 4242 with no newline, and
  // stderr names the pid and the full path.
  record_backend_pid_at(file, 4242);
  err.restore();
  EXPECT_EQ(read_text(file), "4242");
  EXPECT_EQ(err.text(), "[velta] Wrote PID 4242 to " + file.string() + "\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Masking with 07777 drops the file-type bits so only the permission and special bits are
  // compared.
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "the pid file is the owner's only";

  // A folder in the way: nothing written, nothing printed.
  const auto blocked = dir.path() / "blocked";
  // A folder at the file's own path makes the write fail, and that failure prints nothing.
  std::filesystem::create_directories(blocked / "backend.pid");
  StderrCapture quiet;
  record_backend_pid_at(blocked / "backend.pid", 1);
  quiet.restore();
  EXPECT_EQ(quiet.text(), "");
}

}  // namespace
}  // namespace veskor
