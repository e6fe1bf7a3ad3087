/*
 * Tests the packaged self-check: how its printed verdict is judged, which failure wins when
 * several apply, the failure names, and real runs of scripted backends. judge_self_check_verdict
 * checks the text alone, and judge_self_check combines it with a wait status.
 * run_packaged_self_check spawns a program within a time budget and returns either the compact
 * summary or a SelfCheckFailure. The SelfCheckRun fixture writes each scripted backend as a
 * /bin/sh file in a fresh scratch directory. The later tests check timing, pipe draining,
 * descendant processes, and stop_running_self_check called from another thread.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <variant>

#include "packaged_self_check/packaged_self_check.hpp"
#include "packaged_self_check/self_check_verdict.hpp"
#include "sidecar_test_support.hpp"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using std::string;
using testing::read_text;
using testing::ScratchDir;

// The summary returned on success is the kPass verdict re-serialized without spaces and with keys
// in ascending order, so "engines" precedes "status" and "engine" precedes "status".
const string kSummary =
    R"({"engines":[{"engine":"ner","status":"ok"},{"engine":"ner-r","status":"ok"},)"
    R"({"engine":"slm","status":"ok"},{"engine":"ocr","status":"ok"}],"status":"ok"})";
// A passing verdict as a backend might print it, with "status" first to show that input key order
// does not matter.
const string kPass =
    R"({"status":"ok","engines":[{"engine":"ner","status":"ok"},{"engine":"ner-r","status":"ok"},)"
    R"({"engine":"slm","status":"ok"},{"engine":"ocr","status":"ok"}]})";

// Builds a wait status as for a normal exit, with the exit code in the second byte and the low
// bits zero: exited(3) is 768.
constexpr int exited(int code) { return code << 8; }

TEST(SelfCheckVerdict, SummaryIsTheCompactVerdictWithAscendingKeys) { EXPECT_EQ(self_check_summary(), kSummary); }

// Whitespace around the verdict is allowed, including the Unicode white space case, and so is any
// key or engine order. A duplicated "status" whose later value is "ok" also passes. Rejected
// inputs are: empty text, trailing text, the leading byte sequence case, an extra key at either
// level, "OK" or a non-string status, an engine that is missing, repeated, unknown or differently
// cased, a non-ok engine status, an engine given as an array, engines as an object, and the whole
// verdict wrapped in an array.
TEST(SelfCheckVerdict, JudgesTheVerdictText) {
  const string engines3 = R"({"engine":"ner","status":"ok"},{"engine":"ner-r","status":"ok"},{"engine":"slm","status":"ok"})";
  struct Case {
    string output;
    bool passes;
  } cases[] = {
      {kPass, true},
      {"  \n" + kPass + "\n", true},
      {"\xC2\xA0\xE2\x80\x83" + kPass + "\xE3\x80\x80", true},  // Unicode white space
      {R"({"engines":[{"status":"ok","engine":"ocr"},{"engine":"slm","status":"ok"},{"engine":"ner-r","status":"ok"},{"engine":"ner","status":"ok"}],"status":"ok"})",
       true},
      {R"({"status":"failed","status":"ok","engines":[)" + engines3 + R"(,{"engine":"ocr","status":"ok"}]})", true},
      {"", false},
      {"   \n", false},
      {kPass + " {}", false},
      {kPass + "\nready", false},
      {"\xEF\xBB\xBF" + kPass, false},
      {R"({"status":"ok","version":1,"engines":[)" + engines3 + R"(,{"engine":"ocr","status":"ok"}]})", false},
      {R"({"status":"OK","engines":[)" + engines3 + R"(,{"engine":"ocr","status":"ok"}]})", false},
      {R"({"status":true,"engines":[)" + engines3 + R"(,{"engine":"ocr","status":"ok"}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"ocr","status":"ok"},{"engine":"ocr","status":"ok"}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"ner","status":"ok"}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"OCR","status":"ok"}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"gpu","status":"ok"}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"ocr","status":"failed"}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"ocr","status":null}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,{"engine":"ocr","status":"ok","ms":3}]})", false},
      {R"({"status":"ok","engines":[)" + engines3 + R"(,["ocr","ok"]]})", false},
      {R"({"status":"ok","engines":{}})", false},
      {"[" + kPass + "]", false},
  };
  for (const auto& c : cases) {
    // Every rejected text maps to the same Malformed failure; an accepted one yields no failure at
    // all.
    EXPECT_EQ(judge_self_check_verdict(c.output),
              c.passes ? std::nullopt : std::optional(SelfCheckFailure::Malformed))
        << c.output;
  }
}

// Output that is not valid UTF-8 gives Output, even with exit 0 or 3; "\xFF" is never valid UTF-8.
// Otherwise a nonzero exit or a signal (SIGKILL passed as a raw wait status) gives Nonzero, even
// when the verdict would pass. Only after a clean exit is the text judged, so empty output then
// gives Malformed.
TEST(SelfCheckVerdict, UnreadableOutputWinsOverTheExitStatusWhichWinsOverTheVerdict) {
  struct Case {
    string output;
    int wait_status;
    std::variant<string, SelfCheckFailure> expected;
  } cases[] = {
      {kPass, exited(0), kSummary},
      {kPass, exited(1), SelfCheckFailure::Nonzero},
      {kPass, SIGKILL, SelfCheckFailure::Nonzero},
      {"\xFF" + kPass, exited(3), SelfCheckFailure::Output},
      {"\xFF", exited(0), SelfCheckFailure::Output},
      {"", exited(0), SelfCheckFailure::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_self_check(c.output, c.wait_status), c.expected) << c.output;
}

// Each failure kind has a fixed lowercase name.
TEST(SelfCheckVerdict, FailureTexts) {
  const std::pair<SelfCheckFailure, const char*> texts[] = {
      {SelfCheckFailure::Spawn, "spawn"},     {SelfCheckFailure::Wait, "wait"},
      {SelfCheckFailure::Timeout, "timeout"}, {SelfCheckFailure::Nonzero, "nonzero"},
      {SelfCheckFailure::Output, "output"},   {SelfCheckFailure::Malformed, "malformed"},
  };
  for (auto [failure, text] : texts) EXPECT_EQ(self_check_failure_text(failure), text);
}

// Process-level: scripted stand-ins for the backend's check mode.
class SelfCheckRun : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Writes the body as an executable script named backend in the fixture's directory and runs it
  // with the given budget, 10 s unless a test needs another.
  std::variant<string, SelfCheckFailure> run(const string& body, std::chrono::seconds budget = 10s) {
    return run_packaged_self_check(dir.script("backend", body), budget);
  }
  // A shell line that prints kPass and a newline; kPass holds no single quote, so the
  // single-quoted argument reaches printf intact.
  string verdict_printer() const { return "printf '%s\\n' '" + kPass + "'"; }
};

// The host sets a probe variable and HF_HUB_OFFLINE=0 before the run. The script exits 10, 11 or
// 12 if it lacks exactly the packaged-self-check argument, does not see both offline switches at
// 1, or lost the inherited variable; each would show as Nonzero. Passing shows that the runner
// forces the offline switches, keeps the rest of the environment, and is not disturbed by stderr
// output.
TEST_F(SelfCheckRun, PassesWithTheArgumentAndTheOfflineSwitchesInTheHostsEnvironment) {
  ::setenv("VESKOR_SELF_CHECK_PROBE", "inherited", 1);
  ::setenv("HF_HUB_OFFLINE", "0", 1);
  const auto outcome = run(
      "[ \"$1\" = packaged-self-check ] && [ $# -eq 1 ] || exit 10\n"
      "[ \"$HF_HUB_OFFLINE\" = 1 ] && [ \"$TRANSFORMERS_OFFLINE\" = 1 ] || exit 11\n"
      "[ \"$VESKOR_SELF_CHECK_PROBE\" = inherited ] || exit 12\n"
      "echo 'noise on stderr' >&2\n" +
      verdict_printer());
  ::unsetenv("VESKOR_SELF_CHECK_PROBE");
  ::unsetenv("HF_HUB_OFFLINE");
  EXPECT_EQ(outcome, (std::variant<string, SelfCheckFailure>(kSummary)));
}

// A passing verdict followed by exit 1, or by the shell killing itself with signal 9, is still
// Nonzero. The byte printed by printf '\\377' is invalid UTF-8 and wins over exit 3 as Output. A
// clean exit with no output, or with only a status key, is Malformed.
TEST_F(SelfCheckRun, ProcessFailures) {
  struct Case {
    string body;
    SelfCheckFailure expected;
  } cases[] = {
      {verdict_printer() + "\nexit 1", SelfCheckFailure::Nonzero},
      {verdict_printer() + "\nkill -9 $$", SelfCheckFailure::Nonzero},
      {"printf '\\377'; exit 3", SelfCheckFailure::Output},
      {"exit 0", SelfCheckFailure::Malformed},
      {"echo '{\"status\":\"ok\"}'", SelfCheckFailure::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.body), (std::variant<string, SelfCheckFailure>(c.expected))) << c.body;
}

// A path that does not exist and a file written without execute permission are both reported as
// Spawn rather than as a failed exit.
TEST_F(SelfCheckRun, AMissingProgramFailsToSpawn) {
  EXPECT_EQ(run_packaged_self_check(dir.path() / "no-such-backend", 10s),
            (std::variant<string, SelfCheckFailure>(SelfCheckFailure::Spawn)));
  const auto not_executable = dir.path() / "plain-file";
  std::ofstream(not_executable) << "data";
  EXPECT_EQ(run_packaged_self_check(not_executable, 10s),
            (std::variant<string, SelfCheckFailure>(SelfCheckFailure::Spawn)));
}

// The script records its own pid and then execs sleep, so the pid names the process that outlasts
// the budget. With a 0 s budget it may be killed before writing, so the pid check runs only when
// the file has content. kill(pid, 0) fails once the process is reaped, because a zombie still
// answers; so the check shows that the timeout path both kills and collects.
TEST_F(SelfCheckRun, ABudgetThatRunsOutKillsAndCollectsTheCheck) {
  const auto pid_file = dir.path() / "pid";
  for (auto budget : {0s, 1s}) {
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = run("echo $$ > " + pid_file.string() + "\nexec sleep 30", budget);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome, (std::variant<string, SelfCheckFailure>(SelfCheckFailure::Timeout)));
    EXPECT_GE(took, budget);
    EXPECT_LT(took, budget + 5s);
    const string pid = read_text(pid_file);
    if (!pid.empty()) {
      // Collected: the pid no longer names any process of ours.
      EXPECT_EQ(::kill(std::stoi(pid), 0), -1);
    }
  }
}

// Trailing spaces are allowed after the verdict, so the 300000 bytes of padding do not spoil it.
// If the host read only after the exit, the script would block on a full pipe until the 20 s
// budget ran out, and the result would be Timeout.
TEST_F(SelfCheckRun, AVerdictLargerThanThePipeHoldsIsReadWhileTheCheckRuns) {
  // 300 KB of padding after the verdict: the check can only finish if the
  // host reads while it runs.
  const auto outcome = run(verdict_printer() + "\nhead -c 300000 /dev/zero | tr '\\0' ' '", 20s);
  EXPECT_EQ(outcome, (std::variant<string, SelfCheckFailure>(kSummary)));
}

// (sleep 15 &) leaves a background sleep holding the output pipe after the script exits 0. A host
// that waited for end of file would hit the 10 s budget, so getting the summary in under 10 s
// shows the run ends at the script's exit.
TEST_F(SelfCheckRun, ADescendantHoldingThePipeOpenDoesNotKeepTheCheckWaiting) {
  const auto started = std::chrono::steady_clock::now();
  const auto outcome = run(verdict_printer() + "\n(sleep 15 &)\nexit 0", 10s);
  EXPECT_EQ(outcome, (std::variant<string, SelfCheckFailure>(kSummary)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// Running: neither gone nor a zombie waiting for whoever adopted it.
bool process_runs(const string& pid) {
  // In /proc/<pid>/stat the state letter sits two characters after the closing parenthesis of the
  // command name; rfind is used because the name itself may contain ')'. A missing file reads as
  // empty and counts as not running, as does state Z.
  const string stat = read_text("/proc/" + pid + "/stat");
  const auto close = stat.rfind(')');
  return close != string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Polls every 20 ms until the process stops running or the limit passes, then answers from one
// final check.
bool ends_within(const string& pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (process_runs(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  return !process_runs(pid);
}

// No process of the check outlives the call, whatever way it ends, nor the
// host's exit path, which stops a check that is still running.
TEST_F(SelfCheckRun, NoProcessOfTheCheckOutlivesTheCall) {
  // Each script first starts a background sleep 300 and records its pid. It then ends with a
  // passing verdict, exit 4 or a timeout, and in every case that descendant must end within 5 s of
  // the call returning.
  const auto pid_file = dir.path() / "descendant";
  const string start_descendant = "sleep 300 &\necho $! > " + pid_file.string() + "\n";
  struct Case {
    string body;
    std::chrono::seconds budget;
    std::variant<string, SelfCheckFailure> expected;
  } cases[] = {
      {start_descendant + verdict_printer(), 10s, kSummary},
      {start_descendant + "exit 4", 10s, SelfCheckFailure::Nonzero},
      {start_descendant + "exec sleep 30", 1s, SelfCheckFailure::Timeout},
  };
  for (const auto& c : cases) {
    // Removing the file first means a script that never wrote it fails the assertion instead of
    // reusing the previous case's pid.
    std::filesystem::remove(pid_file);
    EXPECT_EQ(run(c.body, c.budget), c.expected) << c.body;
    const string pid = read_text(pid_file);
    ASSERT_FALSE(pid.empty()) << c.body;
    EXPECT_TRUE(ends_within(pid, 5s)) << c.body;
  }
}

// The check runs on its own thread with a 60 s budget, and once the pid file shows the descendant
// started, the main thread calls stop_running_self_check. The stopped check must report Nonzero,
// return well before its budget, and leave no descendant running.
TEST_F(SelfCheckRun, TheExitPathStopsARunningCheckAndItsDescendants) {
  const auto pid_file = dir.path() / "descendant";
  const auto program = dir.script("backend", "sleep 300 &\necho $! > " + pid_file.string() + "\nexec sleep 300");
  std::variant<string, SelfCheckFailure> outcome;
  const auto started = std::chrono::steady_clock::now();
  std::thread check([&] { outcome = run_packaged_self_check(program, 60s); });
  // Waits up to 10 s for the script to start its descendant, so the stop finds a check still in
  // progress.
  while (read_text(pid_file).empty() && std::chrono::steady_clock::now() - started < 10s)
    std::this_thread::sleep_for(20ms);
  stop_running_self_check();
  check.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
  EXPECT_EQ(outcome, (std::variant<string, SelfCheckFailure>(SelfCheckFailure::Nonzero)));
  const string pid = read_text(pid_file);
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(ends_within(pid, 5s));
  stop_running_self_check();  // nothing runs: does nothing
}

}  // namespace
}  // namespace veskor
