/*
 * Starts a program with posix_spawn, with its standard input on /dev/null and its standard output
 * and error on pipes. A test can then read those pipes line by line or all at once against a
 * deadline, and wait for the exit status with a time-out. ChildProcess owns the pid and both read
 * ends. Each LineReader keeps its own buffer, so text read past a newline waits for the next call.
 * A successful wait marks the child collected; otherwise the destructor sends SIGKILL and blocks
 * in waitpid before closing the pipes.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace veskor::backend::testing {

// The environment of this process with some variables replaced or added.
inline std::vector<std::string> environment_with(
    const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // An entry's name is the text before its first '='. Entries whose name is overridden are
    // dropped here and re-added below, so each overridden name appears exactly once.
    if (!overrides.contains(text.substr(0, text.find('=')))) env.push_back(text);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

// The pointers point into the given strings, so they stay usable only while that vector lives
// unchanged. The trailing nullptr ends the list, as argv and envp require.
inline std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Reads lines from a pipe with a deadline.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  std::optional<std::string> next_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      // A poll that times out or fails loops back, and the deadline check above then ends the
      // wait.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      // End of file or a read error answers nothing, even if a partial line is still buffered.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Everything until the writer closes the pipe (or the deadline passes).
  std::string rest(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Text that next_line already buffered comes first; the clear leaves the moved-from buffer
    // definitely empty.
    std::string out = std::move(buffer_);
    buffer_.clear();
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      // Polls in 50 ms steps, so the call can return up to about 50 ms after the deadline.
      if (poll(&p, 1, 50) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_;
  std::string buffer_;
};

// Waits for a child to end; answers its wait status, or nothing on time-out.
inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A finished child is checked for before the deadline, so an exit seen on the last try still
    // counts.
    if (r == pid) return status;
    if (r < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A program started with standard input from /dev/null and its standard
// output and error on pipes. Killed and collected on destruction if still running.
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> argv, const std::map<std::string, std::string>& env) {
    int out[2], err[2];
    // With O_CLOEXEC, the child keeps only the dup2 copies on descriptors 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> env_strings = environment_with(env);
    auto c_argv = c_strings(argv);
    auto c_env = c_strings(env_strings);
    const int rc = posix_spawn(&pid_, c_argv[0], &actions, nullptr, c_argv.data(), c_env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write ends, so reads see end of file once the child's copies close.
    close(out[1]);
    close(err[1]);
    stdout_fd_ = out[0];
    stderr_fd_ = err[0];
    out_ = LineReader(stdout_fd_);
    err_ = LineReader(stderr_fd_);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
  }
  ~ChildProcess() {
    if (!collected_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(stdout_fd_);
    close(stderr_fd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  LineReader& out() { return out_; }
  LineReader& err() { return err_; }

  std::optional<int> wait(std::chrono::milliseconds timeout) {
    auto status = wait_for_exit(pid_, timeout);
    if (status) collected_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  bool collected_ = false;
  LineReader out_{-1};
  LineReader err_{-1};
};

}  // namespace veskor::backend::testing
