/*
 * Wraps posix_spawn for the sidecar code. spawn_child builds file actions and attributes in a
 * SpawnSetup, connects each standard stream to the parent's stream, /dev/null or a pipe, and
 * resets the child's signal mask and SIGPIPE handling. It returns the pid and the parent's read
 * ends. try_wait_child, wait_child and kill_and_reap reap a child, caching its wait status in
 * SidecarProcess so it is reaped only once. run_and_capture_stdout combines these to run a command
 * and collect its standard output.
 */
#include "lib/sidecar/sidecar_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

// The process environment, copied by current_environment.
extern char** environ;

namespace veskor {
namespace {

// Errors are reported as plain errno values in std::generic_category.
std::error_code errno_code(int error) { return {error, std::generic_category()}; }

// Closes what it holds when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int value) : fd(value) {}
  // The moved-from Fd is left at -1, so only one object closes the descriptor.
  Fd(Fd&& other) noexcept : fd(other.release()) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Hands the descriptor to the caller, who must close it; this Fd no longer will.
  int release() {
    const int value = fd;
    fd = -1;
    return value;
  }
};

struct Pipe {
  Fd read_end;
  Fd write_end;
};

// Both ends are close-on-exec. The copy that posix_spawn dup2's onto the child's stream does not
// carry that flag, so only the child's 0/1/2 survive the exec.
std::optional<std::error_code> make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno_code(errno);
  pipe.read_end.fd = fds[0];
  pipe.write_end.fd = fds[1];
  return std::nullopt;
}

// File actions and attributes that posix_spawn owns until destroyed.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// Returns 0 or an errno value for spawn_child to wrap. With Inherit the child shares the parent's
// stream.
int configure_stream(SpawnSetup& setup, ChildStream mode, int target, Pipe& pipe, bool child_reads) {
  switch (mode) {
    case ChildStream::Inherit:
      return 0;
    case ChildStream::Null:
      return posix_spawn_file_actions_addopen(&setup.actions_, target, "/dev/null",
                                              child_reads ? O_RDONLY : O_WRONLY, 0);
    case ChildStream::Pipe:
      // A Pipe on the child's standard input would have no writer on the parent's side, so it is
      // refused with EINVAL.
      if (child_reads) return EINVAL;  // nobody would hold the writing end
      if (auto error = make_pipe(pipe)) return error->value();
      return posix_spawn_file_actions_adddup2(&setup.actions_,
                                              pipe.write_end.fd, target);
  }
  return 0;
}

}  // namespace

std::vector<std::string> current_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) env.emplace_back(*entry);
  return env;
}

std::variant<SpawnedChild, std::error_code> spawn_child(const SpawnRequest& request) {
  SpawnSetup setup;
  Pipe in_pipe, out_pipe, err_pipe;
  // The three streams are set up in fd order 0, 1, 2. The first error returns, and the Pipe and
  // SpawnSetup destructors clean up whatever was made.
  for (auto [mode, target, pipe, child_reads] :
       {std::tuple{request.stdin_mode, 0, &in_pipe, true}, std::tuple{request.stdout_mode, 1, &out_pipe, false},
        std::tuple{request.stderr_mode, 2, &err_pipe, false}}) {
    if (const int error = configure_stream(setup, mode, target, *pipe, child_reads)) return errno_code(error);
  }

  // The host blocks or ignores signals for its own reasons; the child starts
  // with the defaults.
  sigset_t empty;
  // An empty mask plus SIGPIPE reset to its default means a child writing to a closed pipe is
  // ended by SIGPIPE, as it would be outside this host.
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attr_, &empty);
  posix_spawnattr_setsigdefault(&setup.attr_, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (request.own_process_group) {
    posix_spawnattr_setpgroup(&setup.attr_, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&setup.attr_, flags);

  // argv[0] is the program as given, followed by request.args.
  const std::string program = request.program.string();
  std::vector<std::string> args_storage;
  args_storage.reserve(request.args.size() + 1);
  args_storage.push_back(program);
  args_storage.insert(args_storage.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  for (auto& arg : args_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The strings are copied because posix_spawn takes char* arrays, and those must point into
  // storage that lives until the call returns.
  std::vector<std::string> env_storage = request.env;
  std::vector<char*> envp;
  for (auto& entry : env_storage) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // Like a shell, a program name with no slash is searched on PATH, while any path containing a
  // slash is used as it stands.
  const bool search_path = program.find('/') == std::string::npos;
  const int error = search_path
                        ? posix_spawnp(&pid, program.c_str(), &setup.actions_, &setup.attr_, argv.data(), envp.data())
                        : posix_spawn(&pid, program.c_str(), &setup.actions_, &setup.attr_, argv.data(), envp.data());
  if (error != 0) return errno_code(error);

  SpawnedChild child;
  child.pid = pid;
  // Only the read ends are released to the caller. The write ends close when the Pipe objects go
  // out of scope, so the pipes see end of file once the child closes its copies.
  child.stdout_fd = out_pipe.read_end.release();
  child.stderr_fd = err_pipe.read_end.release();
  return child;
}

// A cached wait status means the child was already reaped, so waitpid is not called a second time
// on the same pid.
ChildState try_wait_child(SidecarProcess& child) {
  if (child.wait_status) return ChildState::Exited;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(child.pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  // A waitpid error other than EINTR, such as ECHILD, is reported as QueryFailed rather than as
  // Exited.
  if (got < 0) return ChildState::QueryFailed;
  if (got == 0) return ChildState::Running;
  child.wait_status = status;
  return ChildState::Exited;
}

// Blocks until the child ends, retrying after signals. nullopt means waitpid failed.
std::optional<int> wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

void kill_and_reap(SidecarProcess& child) {
  // A child that was already reaped, or a pid of 0 or less, is left alone. This keeps kill from
  // signalling a process group.
  if (child.wait_status || child.pid <= 0) return;
  (void)::kill(child.pid, SIGKILL);
  child.wait_status = wait_child(child.pid);
}

std::optional<std::string> run_and_capture_stdout(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args) {
  SpawnRequest request;
  request.program = program;
  request.args = args;
  request.env = current_environment();
  request.stdin_mode = ChildStream::Null;
  request.stdout_mode = ChildStream::Pipe;
  request.stderr_mode = ChildStream::Pipe;
  auto spawned = spawn_child(request);
  if (std::holds_alternative<std::error_code>(spawned)) return std::nullopt;
  const SpawnedChild child = std::get<SpawnedChild>(spawned);

  std::string captured;
  bool failed = false;
  {
    Fd out(child.stdout_fd), err(child.stderr_fd);
    // Both streams are drained together, so a full stderr pipe cannot stall
    // the child while we wait on stdout.
    std::array<pollfd, 2> fds{pollfd{out.fd, POLLIN, 0}, pollfd{err.fd, POLLIN, 0}};
    int open_streams = 2;
    char buffer[4096];
    while (open_streams > 0 && !failed) {
      // With a -1 timeout, poll waits until a stream has data or closes. EINTR retries the wait,
      // and any other error stops the capture.
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno != EINTR) failed = true;
        continue;
      }
      for (std::size_t i = 0; i < fds.size(); ++i) {
        // A descriptor set to -1 here is skipped by both this loop and poll.
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          // Only a read error on stdout fails the capture. End of file, or an error on stderr,
          // just closes that stream.
          if (got < 0 && i == 0) failed = true;
          fds[i].fd = -1;
          --open_streams;
          continue;
        }
        // Standard error is read only to keep its pipe from filling up; its contents are
        // discarded.
        if (i == 0) captured.append(buffer, static_cast<std::size_t>(got));
      }
    }
  }  // our ends close before the wait, so a child still writing gets EPIPE
  (void)wait_child(child.pid);
  if (failed) return std::nullopt;
  return captured;
}

}  // namespace veskor
