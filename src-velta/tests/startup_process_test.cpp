// The start-up sequence as a process: the data-directory guard and the panic
// path, observed from outside by running the real host executable.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// exit_code stays -1 when the host was ended by a signal, and signal then holds WTERMSIG; err is
// everything the host wrote to standard error.
struct Outcome {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string err;
};

// Runs the host with a clean environment: no display and no session bus, so
// nothing reaches a real desktop.
Outcome run_host(const std::vector<std::string>& env_entries, const fs::path& workdir) {
  // Standard error goes to a file inside workdir rather than a pipe, so the parent can read it
  // whole only after waitpid has seen the process end.
  fs::path err_file = workdir / "stderr.txt";
  pid_t pid = fork();
  // Child branch: execve receives an explicit envp, so the host sees only env_entries plus HOME
  // and PATH and nothing inherited from the test runner.
  if (pid == 0) {
    std::vector<std::string> env = env_entries;
    env.push_back("HOME=" + workdir.string());
    env.push_back("PATH=/usr/bin:/bin");
    std::vector<char*> envp;
    // The pointers from e.data() stay valid because env is not changed after this loop; the
    // trailing nullptr ends the array as execve requires.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    FILE* err = std::freopen(err_file.c_str(), "w", stderr);
    (void)err;
    (void)!chdir(workdir.c_str());
    // The host is started with no arguments; argv[0] is the binary path itself.
    char* argv[] = {const_cast<char*>(VESKOR_HOST_BINARY), nullptr};
    execve(VESKOR_HOST_BINARY, argv, envp.data());
    // Reached only when execve fails; _exit skips the atexit handlers and stream flushing that the
    // forked test-runner copy would otherwise run.
    _exit(127);
  }
  int status = 0;
  // Blocks with no timeout until the host ends.
  waitpid(pid, &status, 0);
  Outcome out;
  // If neither macro matches, the defaults from Outcome stand, so exit_code -1 and signal 0 mean
  // an unknown end.
  if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  std::ifstream in(err_file);
  out.err.assign(std::istreambuf_iterator<char>(in), {});
  return out;
}

class StartupProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep concurrent runs and different tests apart; remove_all first
    // clears leftovers from an earlier run with the same name.
    root_ = fs::temp_directory_path() / ("veskor-startup-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(StartupProcess, RefusesWhenTheDataDirectoryCannotBeCreated) {
  // A regular file where a parent directory should be makes creating the data directory fail with
  // ENOTDIR, whose text ends the expected message; exit code 0 and no logs directory show the
  // refusal happens before logging starts.
  std::ofstream(root_ / "plain-file") << "x";
  auto out = run_host({"VESKOR_DATA_DIR=" + (root_ / "plain-file" / "data").string()}, root_);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.err, "[velta] Refusing to start with an unprotected data directory: Not a directory\n");
  EXPECT_FALSE(fs::exists(root_ / "logs"));
}

TEST_F(StartupProcess, RestrictsAnExistingDataDirectoryToItsOwner) {
  fs::path data = root_ / "data";
  fs::create_directories(data);
  // Starts group- and world-readable; the 0700 check below shows the guard narrows an existing
  // directory rather than only setting modes on new ones.
  ASSERT_EQ(chmod(data.c_str(), 0755), 0);
  // Without a display the build fails after the guard has run.
  run_host({"VESKOR_DATA_DIR=" + data.string()}, root_);
  struct stat st {};
  ASSERT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(StartupProcess, RelativeDataDirectoryIsJoinedOntoTheWorkingDirectory) {
  // The surrounding spaces are trimmed, and because the child chdir'd into root_, the relative
  // name must land at root_/rel-data.
  run_host({"VESKOR_DATA_DIR=  rel-data  "}, root_);
  EXPECT_TRUE(fs::is_directory(root_ / "rel-data"));
}

TEST_F(StartupProcess, FailedBuildPanicsAndLeavesACrashReportWhenOptedIn) {
  fs::path data = root_ / "data";
  fs::create_directories(data / "crash-reports");
  // The empty .enabled file is the opt-in marker; the no-consent test below omits it and expects
  // the folder to stay empty.
  std::ofstream(data / "crash-reports" / ".enabled");
  auto out = run_host({"VESKOR_DATA_DIR=" + data.string()}, root_);
  EXPECT_NE(out.exit_code, 0);
  EXPECT_NE(out.err.find("error while building Veskor"), std::string::npos) << out.err;

  // Only .json files are counted, so the .enabled marker itself does not count as a report.
  std::vector<fs::path> reports;
  for (auto& e : fs::directory_iterator(data / "crash-reports"))
    if (e.path().extension() == ".json") reports.push_back(e.path());
  ASSERT_EQ(reports.size(), 1u);
  std::ifstream in(reports[0]);
  auto file = nlohmann::json::parse(in);
  EXPECT_EQ(file["attempts"], 0);
  EXPECT_EQ(file["report"]["error_code"], "host_panic");
  EXPECT_EQ(file["report"]["app_version"], "1.0.10");
  EXPECT_EQ(file["report"]["context"]["thread"], "main");
  EXPECT_EQ(file["report"]["frames"][0]["function"], "panic");
}

TEST_F(StartupProcess, FailedBuildWritesNoReportWithoutConsent) {
  fs::path data = root_ / "data";
  fs::create_directories(data / "crash-reports");
  run_host({"VESKOR_DATA_DIR=" + data.string()}, root_);
  EXPECT_TRUE(fs::is_empty(data / "crash-reports"));
}

}  // namespace
