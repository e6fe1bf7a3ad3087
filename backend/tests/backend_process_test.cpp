#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/prctl.h>

#include <nlohmann/json.hpp>

#include "announcement.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;

constexpr const char* kToken = "a4f1e7c2-5b3d-4e8f-9a0b-1c2d3e4f5a6b";
constexpr const char* kLaunch = "7e6d5c4b-3a29-4817-a6f5-e4d3c2b1a098";

// The host's environment for the backend, with a data directory of the test's own.
std::map<std::string, std::string> launch_env(const std::filesystem::path& data_dir) {
  return {{"VESKOR_API_TOKEN", kToken},
          {"VESKOR_NATIVE_LAUNCH_ID", kLaunch},
          {"VESKOR_DATA_DIR", data_dir.string()}};
}

const std::vector<std::string> kServeArgs = {VESKOR_BACKEND_EXE, "serve",  "--host",
                                             "127.0.0.1",        "--port", "0"};

// Reads the announcement the way the host does: the exact prefix, then one
// JSON object with exactly the integer "port" and the string "launch_id".
struct Announcement {
  std::uint16_t port;
  std::string launch_id;
};
Announcement parse_announcement(const std::string& line) {
  const std::string prefix = kAnnouncementPrefix;
  EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
  const auto body = nlohmann::json::parse(line.substr(prefix.size()));
  EXPECT_TRUE(body.is_object());
  EXPECT_EQ(body.size(), 2u) << body;
  EXPECT_TRUE(body["port"].is_number_unsigned()) << body;
  EXPECT_TRUE(body["launch_id"].is_string()) << body;
  return {body["port"].get<std::uint16_t>(), body["launch_id"].get<std::string>()};
}

httplib::Result get(std::uint16_t port, const char* path, const httplib::Headers& headers = {}) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  client.set_read_timeout(2);
  return client.Get(path, headers);
}

TEST(Announcement, LineFormat) {
  EXPECT_EQ(listener_announcement(8123, "abc"),
            R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc"})");
  // A launch id with characters JSON must escape survives the round trip.
  const std::string tricky = "a\"b\\c\nd";
  const auto parsed = parse_announcement(listener_announcement(1, tricky));
  EXPECT_EQ(parsed.launch_id, tricky);
  EXPECT_EQ(listener_announcement(1, tricky).find('\n'), std::string::npos);
}

TEST(ServeProcess, AnnouncesItsPortServesAndStopsOnSignals) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    testing::TempDir data;
    ChildProcess backend(kServeArgs, launch_env(data.path()));
    auto line = backend.out().next_line(10s);
    ASSERT_TRUE(line) << backend.err().rest(1s);
    const Announcement announced = parse_announcement(*line);
    EXPECT_EQ(announced.launch_id, kLaunch);
    ASSERT_NE(announced.port, 0);

    // Standard input is /dev/null, so it is at its end from the start: the
    // service keeps serving regardless.
    std::this_thread::sleep_for(300ms);
    auto ready = get(announced.port, "/api/readiness",
                     {{"X-Veskor-Token", kToken}, {"X-Veskor-Launch-Id", kLaunch}});
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 200);
    auto health = get(announced.port, "/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    EXPECT_FALSE(backend.out().next_line(200ms)) << "only one line on standard output";

    kill(backend.pid(), signal_number);
    auto status = backend.wait(10s);
    ASSERT_TRUE(status) << "did not stop on signal " << signal_number;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

TEST(ServeProcess, KeepsItsStoreInTheDataDirectory) {
  // A relative VESKOR_DATA_DIR with blanks around it, as the host resolves it.
  const std::filesystem::path data = std::filesystem::current_path() / "veskor-process-test-data";
  std::filesystem::remove_all(data);
  {
    ChildProcess backend(kServeArgs, {{"VESKOR_API_TOKEN", kToken},
                                      {"VESKOR_NATIVE_LAUNCH_ID", kLaunch},
                                      {"VESKOR_DATA_DIR", "  veskor-process-test-data\t"}});
    auto line = backend.out().next_line(10s);
    ASSERT_TRUE(line) << backend.err().rest(1s);
    const Announcement announced = parse_announcement(*line);
    auto settings = get(announced.port, "/api/settings",
                        {{"X-Veskor-Token", kToken}, {"X-Veskor-Launch-Id", kLaunch}});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->status, 200);
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "veskor.db"));
    EXPECT_EQ(std::filesystem::status(data).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    kill(backend.pid(), SIGTERM);
    ASSERT_TRUE(backend.wait(10s));
  }
  std::filesystem::remove_all(data);
}

TEST(ServeProcess, DoesNotStartWithoutItsStore) {
  testing::TempDir scratch;
  // The data directory's place is taken by a file.
  const std::filesystem::path blocked = scratch.write("not-a-folder", "x");
  ChildProcess backend(kServeArgs, launch_env(blocked));
  auto status = backend.wait(10s);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(backend.out().rest(1s), "") << "no announcement";
  EXPECT_NE(backend.err().rest(1s).find("cannot open the store"), std::string::npos);
}

TEST(ServeProcess, RefusesNonLoopbackHosts) {
  testing::TempDir data;
  for (const char* host : {"0.0.0.0", "192.0.2.1", "localhost"}) {
    ChildProcess backend({VESKOR_BACKEND_EXE, "serve", "--host", host, "--port", "0"},
                         launch_env(data.path()));
    auto status = backend.wait(10s);
    ASSERT_TRUE(status) << host;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_NE(WEXITSTATUS(*status), 0) << host;
    EXPECT_EQ(backend.out().rest(1s), "") << host;
    EXPECT_NE(backend.err().rest(1s).find("loopback"), std::string::npos) << host;
  }
}

// A host starts the backend from a worker thread that ends soon after, and
// the backend must outlive that thread; once the whole host process is gone,
// the backend must end too.
TEST(ServeProcess, OutlivesTheLaunchingThreadButNotTheParentProcess) {
  // Orphans are handed to this test process, so it can collect the backend.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

  int out[2];
  int report[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  testing::TempDir data;
  std::vector<std::string> env_strings = testing::environment_with(launch_env(data.path()));
  std::vector<std::string> argv = kServeArgs;
  auto c_env = testing::c_strings(env_strings);
  auto c_argv = testing::c_strings(argv);

  // On every way out of this test, neither stand-in host nor backend is left running.
  pid_t host = -1;
  pid_t backend = -1;
  struct Reaper {
    pid_t& host;
    pid_t& backend;
    ~Reaper() {
      for (pid_t pid : {host, backend}) {
        if (pid > 0 && kill(pid, SIGKILL) == 0) testing::wait_for_exit(pid, 5s);
      }
    }
  } reaper{host, backend};

  const pid_t test_process = getpid();
  host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    // Never outlive the test, whatever happens to it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test_process) _exit(5);
    // The stand-in host: a launch thread spawns the backend, waits for its
    // announcement, hands both on and ends; the process keeps living.
    std::thread launcher([&] {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      pid_t spawned = -1;
      if (posix_spawn(&spawned, c_argv[0], &actions, nullptr, c_argv.data(), c_env.data()) != 0) {
        _exit(3);
      }
      testing::LineReader reader(out[0]);
      const std::string line = reader.next_line(10s).value_or("") + "\n";
      if (write(report[1], &spawned, sizeof spawned) != sizeof spawned) _exit(4);
      if (write(report[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
    });
    launcher.join();
    for (;;) pause();
  }
  close(out[1]);
  close(report[1]);

  ASSERT_EQ(read(report[0], &backend, sizeof backend), static_cast<ssize_t>(sizeof backend));
  testing::LineReader reader(report[0]);
  auto line = reader.next_line(10s);
  close(report[0]);
  close(out[0]);
  ASSERT_TRUE(line);
  const Announcement announced = parse_announcement(*line);

  // The launch thread has ended; the backend still serves.
  std::this_thread::sleep_for(700ms);
  auto health = get(announced.port, "/api/health");
  ASSERT_TRUE(health) << "backend ended with its launch thread";
  EXPECT_EQ(health->status, 200);

  // The host dies without any clean-up.
  kill(host, SIGKILL);
  ASSERT_TRUE(testing::wait_for_exit(host, 5s));
  host = -1;
  auto status = testing::wait_for_exit(backend, 5s);
  ASSERT_TRUE(status) << "backend outlived its host";
  backend = -1;
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace veskor::backend
