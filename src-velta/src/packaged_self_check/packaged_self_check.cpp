#include "packaged_self_check/packaged_self_check.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "lib/sidecar/sidecar_environment.hpp"
#include "lib/sidecar/sidecar_process.hpp"

namespace veskor {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// The process group of the check running now; 0 when none runs.
std::atomic<pid_t> running_group{0};

// The group outlives its leader while a descendant is in it; its id is not
// given to a new process before the last member has ended.
void kill_group(pid_t group) {
  if (group > 0) (void)::kill(-group, SIGKILL);
}

// Reads what the pipe holds now without waiting. False on a read error.
// `ended` is set at the end of the pipe.
bool drain(int fd, std::string& output, bool& ended) {
  char buffer[8192];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) {
      ended = true;
      return true;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

}  // namespace

std::variant<std::string, SelfCheckFailure> run_packaged_self_check(const std::filesystem::path& program,
                                                                    std::chrono::seconds budget) {
  SpawnRequest request;
  request.program = program;
  request.args = {"packaged-self-check"};
  request.env = self_check_environment(current_environment());
  request.stdout_mode = ChildStream::Pipe;
  request.stderr_mode = ChildStream::Null;
  request.own_process_group = true;
  auto spawned = spawn_child(request);
  if (std::holds_alternative<std::error_code>(spawned)) return SelfCheckFailure::Spawn;
  const SpawnedChild started = std::get<SpawnedChild>(spawned);
  running_group.store(started.pid);
  const auto start = std::chrono::steady_clock::now();

  const int fd = started.stdout_fd;
  // The pipe is drained while the check runs, so a verdict larger than the
  // pipe holds cannot stall it until the budget ends it.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  SidecarProcess child{started.pid, std::nullopt};
  std::string output;
  bool read_failed = false;
  bool pipe_ended = false;

  std::optional<SelfCheckFailure> failure;
  while (true) {
    const ChildState state = try_wait_child(child);
    if (state == ChildState::QueryFailed) {
      kill_group(started.pid);
      kill_and_reap(child);
      failure = SelfCheckFailure::Wait;
      break;
    }
    if (state == ChildState::Exited) break;
    if (std::chrono::steady_clock::now() - start >= budget) {
      kill_group(started.pid);
      kill_and_reap(child);
      failure = SelfCheckFailure::Timeout;
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
    if (!read_failed && !pipe_ended) read_failed = !drain(fd, output, pipe_ended);
  }

  // What the process wrote is in the pipe by now. A descendant that still
  // holds the pipe open does not keep us waiting: the read stops at what is
  // there.
  if (!failure && !read_failed && !pipe_ended) read_failed = !drain(fd, output, pipe_ended);
  ::close(fd);
  // Descendants left behind by the check end with it.
  kill_group(started.pid);
  running_group.store(0);
  if (failure) return *failure;
  if (read_failed) return SelfCheckFailure::Output;
  return judge_self_check(output, *child.wait_status);
}

void stop_running_self_check() { kill_group(running_group.load()); }

}  // namespace veskor
