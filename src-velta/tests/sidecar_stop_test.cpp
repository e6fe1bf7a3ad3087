// Stopping the backend and the death watch: the two owners that take the
// child out of its slot, each collecting it exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "crash/death_watch.hpp"
#include "lib/sidecar/backend_stop.hpp"
#include "lib/sidecar/sidecar_process.hpp"
#include "sidecar_test_support.hpp"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using std::string;
using testing::host_log_has;
using testing::read_text;
using testing::ScratchDir;
using testing::StderrCapture;
namespace fs = std::filesystem;

::testing::Environment* const kDataDir = testing::add_file_environment(__FILE__, new testing::PrivateDataDir);

// The short interval handed to every watch_child_exit call below, so watches end soon after the
// child does.
constexpr auto kFastWatch = 50ms;
// The exact standard error a stop prints when the slot holds a child, whether that child was
// running, had already ended, or already had its status kept.
const string kKillLines = "[velta] Killing backend process...\n[velta] Backend process killed and reaped\n";

// Spawns /bin/sh -c with the script and this process's environment, and wraps the pid with no wait
// status, so the child still counts as uncollected. If spawning fails, std::get throws and the
// test fails.
SidecarProcess start_child(const string& script) {
  SpawnRequest request;
  request.program = "/bin/sh";
  request.args = {"-c", script};
  request.env = current_environment();
  auto spawned = spawn_child(request);
  EXPECT_TRUE(std::holds_alternative<SpawnedChild>(spawned));
  return SidecarProcess{std::get<SpawnedChild>(spawned).pid, std::nullopt};
}

// Nobody may collect the child again: it is gone from the process table.
bool collected(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// Waits until the child has ended without collecting it.
void wait_until_ended(pid_t pid) {
  // WNOWAIT blocks until the child exits but leaves it collectable, so the code under test still
  // has to reap it and collected() can tell whether it did.
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}

// Each test starts with a pid file holding "1" so it can check whether a stop removes it; child is
// the slot that the code under test empties.
class Stop : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(pid_file()) << "1"; }
  fs::path pid_file() const { return host_data_dir() / "backend.pid"; }
  // Stores the process in the slot under its lock; guard() is dereferenced as the optional that
  // the slot holds.
  void put(SidecarProcess process) { *child.lock.lock().guard() = process; }
  bool slot_empty() { return !*child.lock.lock().guard(); }
  SidecarChild child;
};

// A running child is killed and reaped, the slot is emptied and the pid file removed, with exactly
// the two kill lines printed.
TEST_F(Stop, KillsAndCollectsARunningChild) {
  const SidecarProcess process = start_child("exec sleep 60");
  put(process);
  StderrCapture err;
  stop_sidecar_child(&child, pid_file());
  err.restore();
  EXPECT_EQ(err.text(), kKillLines);
  EXPECT_TRUE(collected(process.pid));
  EXPECT_TRUE(slot_empty());
  EXPECT_FALSE(fs::exists(pid_file()));
}

// The child has exited (observed with WNOWAIT) before it goes into the slot, so the stop must
// still collect a child that no longer runs, and it prints the same lines.
TEST_F(Stop, CollectsAChildThatHadAlreadyEnded) {
  const SidecarProcess process = start_child("exit 0");
  wait_until_ended(process.pid);
  put(process);
  StderrCapture err;
  stop_sidecar_child(&child, pid_file());
  err.restore();
  EXPECT_EQ(err.text(), kKillLines);
  EXPECT_TRUE(collected(process.pid));
}

// wait_child has already reaped the child and its exit status is kept in the process. The stop
// must therefore neither signal nor wait on that pid. It still prints the lines and empties the
// slot.
TEST_F(Stop, NeverSignalsOrWaitsForAChildWhoseStatusIsKept) {
  SidecarProcess process = start_child("exit 4");
  ASSERT_TRUE(wait_child(process.pid));
  process.wait_status = 4 << 8;
  put(process);
  StderrCapture err;
  stop_sidecar_child(&child, pid_file());
  err.restore();
  EXPECT_EQ(err.text(), kKillLines);
  EXPECT_TRUE(slot_empty());
}

// Both an empty slot and a null slot pointer are stopped twice. Nothing is printed, and the pid
// file rewritten before each round is gone afterwards.
TEST_F(Stop, WithoutAChildOnlyRemovesThePidFile) {
  for (SidecarChild* slot : {&child, static_cast<SidecarChild*>(nullptr)}) {
    std::ofstream(pid_file()) << "1";
    StderrCapture err;
    stop_sidecar_child(slot, pid_file());
    stop_sidecar_child(slot, pid_file());  // a second stop changes nothing
    err.restore();
    EXPECT_EQ(err.text(), "");
    EXPECT_FALSE(fs::exists(pid_file()));
  }
}

// With the slot's lock poisoned, the stop cannot reach the child: it prints nothing and leaves the
// child running (kill with signal 0 still succeeds), yet still removes the pid file. The test then
// kills and reaps the child itself.
TEST_F(Stop, APoisonedSlotLeavesTheChildAloneButRemovesThePidFile) {
  const SidecarProcess process = start_child("exec sleep 60");
  put(process);
  velta::poison_for_testing(child.lock);
  StderrCapture err;
  stop_sidecar_child(&child, pid_file());
  err.restore();
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(::kill(process.pid, 0), 0);
  EXPECT_FALSE(fs::exists(pid_file()));
  ::kill(process.pid, SIGKILL);
  wait_child(process.pid);
}

// SetUp clears stored reports and host logs and marks the backend ready, so each test can see
// whether the watch cleared readiness.
class DeathWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(reports());
    testing::remove_host_logs();
    ready.ready = true;
  }
  fs::path reports() const { return host_data_dir() / "crash-reports"; }
  // Opting in means creating the reports folder with an .enabled marker; without it, no report is
  // stored.
  void opt_in() const {
    fs::create_directories(reports());
    std::ofstream(reports() / ".enabled") << "";
  }
  // Parses every .json file in the reports folder; a missing folder yields an empty list.
  std::vector<nlohmann::json> stored_reports() const {
    std::vector<nlohmann::json> out;
    if (!fs::exists(reports())) return out;
    for (const auto& entry : fs::directory_iterator(reports())) {
      if (entry.path().extension() == ".json") out.push_back(nlohmann::json::parse(read_text(entry.path())));
    }
    return out;
  }
  // Puts the process in the slot and runs the watch on the calling thread. It returns once the
  // child's exit has been handled, so the test checks results right after.
  void watch(SidecarProcess process, std::chrono::steady_clock::time_point started) {
    *child.lock.lock().guard() = process;
    watch_child_exit(child, &ready, "1.0.10", started, [this] { ++died_events; }, kFastWatch);
  }

  SidecarChild child;
  BackendReady ready;
  int died_events = 0;
};

// Covers exit 0, exit 3, and a SIGKILL sent from a detached thread after 150 ms. Each time, the
// watch logs the status text, fires the died callback once, clears readiness, empties the slot and
// reaps the child. It also stores one report carrying either exit_code or signal, with the other
// null.
TEST_F(DeathWatch, ReportsEveryExitOfAChildItStillOwns) {
  struct Case {
    string script;
    bool kill_from_outside;
    nlohmann::json exit_code;
    nlohmann::json signal;
    string status_text;
  } cases[] = {
      {"exit 0", false, 0, nullptr, "exit status: 0"},
      {"exit 3", false, 3, nullptr, "exit status: 3"},
      {"exec sleep 60", true, nullptr, 9, "signal: 9 (SIGKILL)"},
  };
  for (const auto& c : cases) {
    // SetUp runs again by hand because all cases share one test; otherwise reports and logs from
    // the previous case would be counted.
    SetUp();
    opt_in();
    died_events = 0;
    const SidecarProcess process = start_child(c.script);
    if (c.kill_from_outside) {
      std::thread([pid = process.pid] {
        std::this_thread::sleep_for(150ms);
        ::kill(pid, SIGKILL);
      }).detach();
    }
    // The start time lies 5 s back, so the reported uptime_secs must be at least 5 and, for these
    // short-lived children, below 60.
    watch(process, std::chrono::steady_clock::now() - 5s);

    EXPECT_TRUE(host_log_has("Backend exited unexpectedly (" + c.status_text + ") — see sidecar-stderr.log"))
        << c.script;
    EXPECT_EQ(died_events, 1);
    EXPECT_FALSE(ready.ready.load());
    EXPECT_FALSE(*child.lock.lock().guard());
    EXPECT_TRUE(collected(process.pid));
    const auto stored = stored_reports();
    ASSERT_EQ(stored.size(), 1u) << c.script;
    const auto& report = stored[0]["report"];
    EXPECT_EQ(report["error_code"], "host_sidecar_died");
    EXPECT_EQ(report["app_version"], "1.0.10");
    EXPECT_EQ(report["frames"], nlohmann::json::array());
    EXPECT_EQ(report["context"]["exit_code"], c.exit_code) << c.script;
    EXPECT_EQ(report["context"]["signal"], c.signal) << c.script;
    EXPECT_GE(report["context"]["uptime_secs"].get<int>(), 5);
    EXPECT_LT(report["context"]["uptime_secs"].get<int>(), 60);
  }
}

// Without the opt-in, the watch still announces the death and clears readiness but never creates
// the reports folder.
TEST_F(DeathWatch, WithoutTheOptInTheDeathIsStillAnnouncedButNotStored) {
  watch(start_child("exit 1"), std::chrono::steady_clock::now());
  EXPECT_EQ(died_events, 1);
  EXPECT_FALSE(ready.ready.load());
  EXPECT_FALSE(fs::exists(reports()));
}

TEST_F(DeathWatch, EndsQuietlyWhenTheHostStoppedTheBackend) {
  opt_in();
  const SidecarProcess process = start_child("exec sleep 60");
  *child.lock.lock().guard() = process;
  // The host stops the backend once the watch has seen it running.
  std::promise<void> seen_running;
  // The extra callback runs while the watch sees the child running. std::exchange lets set_value
  // happen only on the first call, since a promise accepts one value.
  std::thread watcher([this, &seen_running, seen = false]() mutable {
    watch_child_exit(child, &ready, "1.0.10", std::chrono::steady_clock::now(), [this] { ++died_events; },
                     kFastWatch, [&] {
                       if (!std::exchange(seen, true)) seen_running.set_value();
                     });
  });
  // Waits up to 30 s for the watch to observe the running child, so the stop happens while the
  // watch is active.
  EXPECT_EQ(seen_running.get_future().wait_for(30s), std::future_status::ready);
  {
    // The capture swallows the kill lines and restores standard error when its scope ends.
    StderrCapture err;
    stop_sidecar_child(&child, host_data_dir() / "backend.pid");
  }
  watcher.join();
  // A stop by the host is not a death: there is no callback, readiness stays set, no report is
  // stored, and the child is still collected exactly once.
  EXPECT_EQ(died_events, 0);
  EXPECT_TRUE(ready.ready.load());
  EXPECT_TRUE(stored_reports().empty());
  EXPECT_TRUE(collected(process.pid));
}

// wait_child reaps the child first, so the watch's query on that pid fails and the watch ends
// without an event, leaving readiness true.
TEST_F(DeathWatch, EndsQuietlyOnAPoisonedSlotOrAFailedQuery) {
  const SidecarProcess process = start_child("exit 0");
  ASSERT_TRUE(wait_child(process.pid));  // someone else collected it: the query fails
  watch(SidecarProcess{process.pid, std::nullopt}, std::chrono::steady_clock::now());
  EXPECT_EQ(died_events, 0);
  EXPECT_TRUE(ready.ready.load());

  // A separate slot with a poisoned lock: the watch cannot read it and also ends without firing
  // the callback.
  SidecarChild poisoned;
  velta::poison_for_testing(poisoned.lock);
  watch_child_exit(poisoned, &ready, "1.0.10", std::chrono::steady_clock::now(), [this] { ++died_events; },
                   kFastWatch);
  EXPECT_EQ(died_events, 0);
}

}  // namespace
}  // namespace veskor
