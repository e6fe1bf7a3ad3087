// The launch against scripted fake backends: each script answers the
// engine self-check and then serves (or fails to) as its case needs.
#include "lib/sidecar/sidecar_launch.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lib/sidecar/backend_stop.hpp"
#include "lib/sidecar/sidecar_process.hpp"
#include "sidecar_test_support.hpp"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using std::string;
using testing::host_log_has;
using testing::host_log_lines;
using testing::host_log_mentions;
using testing::read_text;
using testing::ScratchDir;

::testing::Environment* const kDataDir = testing::add_file_environment(__FILE__, new testing::PrivateDataDir);

const string kSummary =
    R"({"engines":[{"engine":"ner","status":"ok"},{"engine":"ner-r","status":"ok"},)"
    R"({"engine":"slm","status":"ok"},{"engine":"ocr","status":"ok"}],"status":"ok"})";
const string kPassVerdict = "printf '%s\\n' '" + kSummary + "'";
const string kAnnounce = R"(echo "VESKOR_SIDECAR_BOUND {\"port\":4321,\"launch_id\":\"$VESKOR_NATIVE_LAUNCH_ID\"}")";
const string kSpawnFailedHint = "Backend did not report its listener: ";

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::remove_host_logs();
    std::filesystem::remove(backend_pid_path());
    failed_events = 0;
    handed_over.reset();
    site.child = std::make_shared<SidecarChild>();
    site.failure = std::make_shared<BackendFailure>();
    site.emit_backend_failed = [this] { ++failed_events; };
    site.stop_backend = [this] { stop_sidecar_child(site.child.get(), backend_pid_path()); };
    site.hand_over = [this](const ManagedOriginValue& origin, std::chrono::steady_clock::time_point) {
      handed_over = origin;
    };
  }
  void TearDown() override { stop_sidecar_child(site.child.get(), backend_pid_path()); }

  // A backend whose self-check runs `check` and whose `serve` runs `serve`.
  std::filesystem::path backend(const string& check, const string& serve) {
    return dir.script("veskor-backend",
                      "if [ \"$1\" = packaged-self-check ]; then\n" + check + "\nexit $?\nfi\n" + serve);
  }
  void launch(const std::filesystem::path& exe) { launch_located_backend(exe, config, site, timings); }

  std::optional<string> failure_kind() { return *site.failure->lock.lock().guard(); }
  std::optional<ManagedOriginValue> stored_origin() { return *site.origin.handle->lock().guard(); }
  std::optional<SidecarProcess> child_in_slot() { return *site.child->lock.lock().guard(); }

  ScratchDir dir;
  SidecarLaunchConfig config{"api-token-1", "Launch-Id-AbC", "1.0.10", std::nullopt};
  LaunchTimings timings{1s, 2s, 5s};
  LaunchSite site;
  int failed_events = 0;
  std::optional<ManagedOriginValue> handed_over;
};

TEST_F(Launch, HandsOverARunningBackendThatAnnouncedItsIdentity) {
  ::setenv("VESKOR_API_TOKEN", "from-outside", 1);
  ::setenv("VESKOR_INTEGRATION_TOKEN", "from-outside", 1);
  ::setenv("LD_LIBRARY_PATH", "/host/libs", 1);
  const auto exe = backend(kPassVerdict,
                           "[ \"$*\" = 'serve --host 127.0.0.1 --port 0' ] || { echo bad-args; exit 1; }\n"
                           "[ \"$VESKOR_API_TOKEN\" = api-token-1 ] || { echo bad-token; exit 1; }\n"
                           "[ -z \"${VESKOR_INTEGRATION_TOKEN+x}\" ] || { echo leaked-token; exit 1; }\n"
                           "[ -z \"${LD_LIBRARY_PATH+x}\" ] || { echo kept-libs; exit 1; }\n"
                           "[ \"$PYTHONUTF8$HF_HUB_OFFLINE$TRANSFORMERS_OFFLINE\" = 111 ] || { echo offline; exit 1; }\n"
                           "echo 'warming up' >&2\n" +
                               kAnnounce + "\nexec sleep 60");
  launch(exe);
  for (const char* name : {"VESKOR_API_TOKEN", "VESKOR_INTEGRATION_TOKEN", "LD_LIBRARY_PATH"}) ::unsetenv(name);

  ASSERT_TRUE(handed_over) << read_text(host_data_dir() / "logs" / "sidecar-stdout.log");
  EXPECT_EQ(handed_over->port, 4321);
  EXPECT_EQ(handed_over->launch_identity, "Launch-Id-AbC");
  ASSERT_TRUE(stored_origin());
  EXPECT_EQ(stored_origin()->port, 4321);
  EXPECT_EQ(failed_events, 0);
  EXPECT_EQ(failure_kind(), std::nullopt);

  const auto child = child_in_slot();
  ASSERT_TRUE(child);
  EXPECT_EQ(::kill(child->pid, 0), 0);
  EXPECT_EQ(read_text(backend_pid_path()), std::to_string(child->pid));
  EXPECT_TRUE(host_log_has("Packaged engine import self-check passed: " + kSummary));
  EXPECT_TRUE(host_log_has("Spawning backend: " + exe.string()));
  EXPECT_TRUE(host_log_has("Backend spawned (pid " + std::to_string(child->pid) + "), waiting for owned listener"));
  EXPECT_FALSE(host_log_mentions("AppImage detected"));
}

// The origin is stored only once the start page is up to hear about the
// backend; until then the start page's boot commands are still answered.
TEST_F(Launch, StoresTheOriginOnlyAfterWaitingForTheStartPage) {
  bool origin_set_while_waiting = true;
  site.await_start_page = [this, &origin_set_while_waiting] {
    origin_set_while_waiting = stored_origin().has_value();
  };
  launch(backend(kPassVerdict, kAnnounce + "\nexec sleep 60"));
  EXPECT_FALSE(origin_set_while_waiting);
  ASSERT_TRUE(stored_origin());
  EXPECT_TRUE(handed_over);
}

TEST_F(Launch, SelfCheckFailuresRecordTheirKindAndStartNothing) {
  struct Case {
    string name;
    string check;
    string logged;
    string kind;
  } cases[] = {
      {"nonzero", kPassVerdict + "; exit 1", "ERROR: Packaged engine import self-check failed (nonzero)", "engine_import"},
      {"malformed", "echo '{}'", "ERROR: Packaged engine import self-check failed (malformed)", "engine_import"},
      {"twice timed out", "exec sleep 30", "ERROR: Packaged engine import self-check failed (timeout)",
       "engine_import_timeout"},
      {"timed out, then gone", "rm -f \"$0\"; exec sleep 30", "ERROR: Packaged engine import self-check failed (spawn)",
       "engine_import"},
  };
  for (const auto& c : cases) {
    SetUp();
    launch(backend(c.check, "echo served; exec sleep 60"));
    EXPECT_TRUE(host_log_has(c.logged)) << c.name;
    EXPECT_EQ(failure_kind(), c.kind) << c.name;
    EXPECT_EQ(failed_events, 1) << c.name;
    EXPECT_FALSE(host_log_mentions("Spawning backend")) << c.name;
    EXPECT_EQ(host_log_has("Packaged engine self-check timed out — retrying once with a doubled budget (first boot "
                           "after an update can be slow)"),
              c.kind == "engine_import_timeout" || c.name == "timed out, then gone")
        << c.name;
    EXPECT_FALSE(child_in_slot()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(backend_pid_path())) << c.name;
  }
}

TEST_F(Launch, AMissingExecutableFailsItsSelfCheckToSpawn) {
  launch(dir.path() / "backend" / "veskor-backend");
  EXPECT_TRUE(host_log_has("ERROR: Packaged engine import self-check failed (spawn)"));
  EXPECT_EQ(failure_kind(), "engine_import");
  EXPECT_EQ(failed_events, 1);
  EXPECT_FALSE(host_log_mentions("Spawning backend"));
}

TEST_F(Launch, ASelfCheckThatTimesOutOnceIsRepeatedWithTheDoubledBudget) {
  const string marker = (dir.path() / "first-run-done").string();
  launch(backend("if [ -e " + marker + " ]; then " + kPassVerdict + "; else touch " + marker + "; exec sleep 30; fi",
                 kAnnounce + "\nexec sleep 60"));
  const auto lines = host_log_lines();
  const auto retry = std::find(lines.begin(), lines.end(),
                               "Packaged engine self-check timed out — retrying once with a doubled budget (first "
                               "boot after an update can be slow)");
  ASSERT_NE(retry, lines.end());
  EXPECT_NE(std::find(retry, lines.end(), "Packaged engine import self-check passed: " + kSummary), lines.end());
  EXPECT_TRUE(handed_over);
  EXPECT_EQ(failure_kind(), std::nullopt);
}

TEST_F(Launch, AnExecutableThatVanishesAfterItsSelfCheckIsDescribedAndFailsToSpawn) {
  const auto exe = backend(kPassVerdict + "; rm -f \"$0\"", "exec sleep 60");
  std::ofstream(dir.path() / "neighbour") << "";
  launch(exe);
  EXPECT_TRUE(host_log_has("ERROR: backend binary not found at " + exe.string()));
  EXPECT_TRUE(host_log_has("Contents of " + dir.path().string() + ": [\"neighbour\"]"));
  EXPECT_TRUE(host_log_has("Failed to spawn backend " + exe.string() + ": No such file or directory"));
  EXPECT_EQ(failed_events, 1);
  EXPECT_EQ(failure_kind(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(backend_pid_path()));
}

TEST_F(Launch, BackendsThatDoNotAnnounceAUsableListenerAreStopped) {
  struct Case {
    string name;
    string serve;
    string logged;
    std::chrono::milliseconds at_most;
  } cases[] = {
      {"exits before announcing", "echo 'cannot bind' >&2; exit 3",
       kSpawnFailedHint + "channel is empty and sending half is closed", 4s},
      {"never announces", "echo 'thinking'; exec sleep 60", kSpawnFailedHint + "timed out waiting on channel", 10s},
      {"stdout not UTF-8", "printf 'bad \\377\\n'; " + kAnnounce + "; exec sleep 60",
       kSpawnFailedHint + "channel is empty and sending half is closed", 4s},
      {"another letter case",
       R"(echo "VESKOR_SIDECAR_BOUND {\"port\":4321,\"launch_id\":\"$(echo $VESKOR_NATIVE_LAUNCH_ID | tr A-Z a-z)\"}")"
       "\nexec sleep 60",
       "Backend listener message failed launch-identity validation", 4s},
      {"port 0", R"(echo "VESKOR_SIDECAR_BOUND {\"port\":0,\"launch_id\":\"$VESKOR_NATIVE_LAUNCH_ID\"}")"
                 "\nexec sleep 60",
       "Backend listener message failed launch-identity validation", 4s},
      {"identity with a blank", R"(echo "VESKOR_SIDECAR_BOUND {\"port\":1,\"launch_id\":\"$VESKOR_NATIVE_LAUNCH_ID \"}")"
                                "\nexec sleep 60",
       "Backend listener message failed launch-identity validation", 4s},
  };
  timings.announcement_deadline = 2s;
  for (const auto& c : cases) {
    SetUp();
    const auto exe = backend(kPassVerdict, c.serve);
    const auto started = std::chrono::steady_clock::now();
    launch(exe);
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.at_most) << c.name;
    EXPECT_TRUE(host_log_has(c.logged)) << c.name;
    EXPECT_EQ(failed_events, 1) << c.name;
    EXPECT_FALSE(handed_over) << c.name;
    EXPECT_FALSE(stored_origin()) << c.name;
    EXPECT_FALSE(child_in_slot()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(backend_pid_path())) << c.name;
  }
}

TEST_F(Launch, AnnouncementsSurviveLongLinesAndCarriageReturnsAndOnlyTheFirstCounts) {
  const auto exe = backend(kPassVerdict, "head -c 100000 /dev/zero | tr '\\0' 'x'; echo\n"
                                         R"(printf 'VESKOR_SIDECAR_BOUND {"port":4321,"launch_id":"%s"}\r\n' "$VESKOR_NATIVE_LAUNCH_ID")"
                                         "\n"
                                         R"(echo 'VESKOR_SIDECAR_BOUND {"port":9999,"launch_id":"Launch-Id-AbC"}')"
                                         "\necho after\nexec sleep 60");
  launch(exe);
  ASSERT_TRUE(handed_over);
  EXPECT_EQ(handed_over->port, 4321);
  const auto log = host_data_dir() / "logs" / "sidecar-stdout.log";
  for (int i = 0; i < 100 && testing::read_lines(log).size() < 4; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(testing::read_lines(log),
            (std::vector<string>{string(100000, 'x'), "sidecar listener bound", "sidecar listener bound", "after"}));
}

TEST_F(Launch, AnAppImageEnvironmentIsLogged) {
  ::setenv("APPDIR", "", 1);
  launch(backend(kPassVerdict, kAnnounce + "\nexec sleep 60"));
  ::unsetenv("APPDIR");
  EXPECT_TRUE(host_log_has("AppImage detected — scrubbed LD_LIBRARY_PATH + GTK/GIO/GST vars from the sidecar env"));
  EXPECT_TRUE(handed_over);
}

TEST_F(Launch, AnIntegrationTokenInTheConfigurationReachesTheBackend) {
  config.integration_token = "integration-9";
  launch(backend(kPassVerdict, "[ \"$VESKOR_INTEGRATION_TOKEN\" = integration-9 ] || exit 1\n" + kAnnounce +
                                   "\nexec sleep 60"));
  EXPECT_TRUE(handed_over);
}

TEST_F(Launch, APoisonedManagedOriginStopsTheBackend) {
  velta::poison_for_testing(*site.origin.handle);
  launch(backend(kPassVerdict, kAnnounce + "\nexec sleep 60"));
  EXPECT_TRUE(host_log_has("Managed-origin state is unavailable"));
  EXPECT_EQ(failed_events, 1);
  EXPECT_FALSE(handed_over);
  EXPECT_FALSE(child_in_slot());
  EXPECT_FALSE(std::filesystem::exists(backend_pid_path()));
}

TEST_F(Launch, APoisonedChildSlotEndsTheBackendItCannotHandOver) {
  velta::poison_for_testing(site.child->lock);
  const string pid_copy = (dir.path() / "pid").string();
  launch(backend(kPassVerdict, "echo $$ > " + pid_copy + "\n" + kAnnounce + "\nexec sleep 60"));
  EXPECT_EQ(failed_events, 1);
  EXPECT_FALSE(handed_over);
  EXPECT_FALSE(std::filesystem::exists(backend_pid_path()));
  const string pid = read_text(pid_copy);
  if (!pid.empty()) EXPECT_EQ(::kill(std::stoi(pid), 0), -1) << "the backend must be gone";
}

TEST_F(Launch, AHandOverThatCannotStartItsThreadsStopsTheBackend) {
  site.hand_over = [](const ManagedOriginValue&, std::chrono::steady_clock::time_point) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  launch(backend(kPassVerdict, kAnnounce + "\nexec sleep 60"));
  EXPECT_EQ(failed_events, 1);
  EXPECT_FALSE(child_in_slot());
}

}  // namespace
}  // namespace veskor
