// Child processes of the backend supervisor: started with posix_spawn from an
// argument vector (never through a shell), queried and collected exactly once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "lib/app_state.hpp"

namespace veskor {

enum class ChildStream { Inherit, Pipe, Null };

struct SpawnRequest {
  // A path with a "/" is used as it is; a bare name is searched in PATH.
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program itself
  std::vector<std::string> env;   // "NAME=value" entries, the whole environment
  ChildStream stdin_mode = ChildStream::Inherit;  // Inherit or Null
  ChildStream stdout_mode = ChildStream::Inherit;
  ChildStream stderr_mode = ChildStream::Inherit;
  // Starts the child as the leader of a process group of its own, so that it
  // and everything it starts can be signalled together.
  bool own_process_group = false;
};

// A started child; the pipe read ends are owned by the caller (-1 when the
// stream was not a pipe).
struct SpawnedChild {
  pid_t pid = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// Starts the child with an empty signal mask and default SIGPIPE handling;
// the working directory is the caller's. The error of the start (a missing
// or non-executable program included).
std::variant<SpawnedChild, std::error_code> spawn_child(const SpawnRequest& request);

// This process's environment as "NAME=value" entries.
std::vector<std::string> current_environment();

enum class ChildState { Running, Exited, QueryFailed };

// Asks without blocking whether the child has ended. An ended child is
// collected here and its wait status kept in the handle, so it is never
// waited for twice; a handle that already holds a status answers Exited.
ChildState try_wait_child(SidecarProcess& child);

// SIGKILL to the child itself (skipped when its status is already
// collected), then waits for it and collects it. Failures are passed over.
void kill_and_reap(SidecarProcess& child);

// Waits for the child without a time limit; its wait status, or nullopt
// when waiting failed. Retries after signals.
std::optional<int> wait_child(pid_t pid);

// Runs a program with standard input on the null device, captures standard
// output (standard error is read and discarded) and waits for it without a
// time limit. Nullopt when it cannot be started or its output not collected.
std::optional<std::string> run_and_capture_stdout(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args);

}  // namespace veskor
