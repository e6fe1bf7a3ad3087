/*
 * Stops the backend child and removes the host's pid and discovery files from the data directory,
 * ignoring every removal error.
 */
#include "lib/backend_stop.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "lib/app_state.hpp"
#include "lib/host_files.hpp"

namespace veskor {

std::filesystem::path backend_pid_path() { return host_data_dir() / "backend.pid"; }

void stop_backend(velta::AppHandle& app) {
  if (auto child = app.try_state<SidecarChild>()) {
    auto locked = child->lock.lock();
    // A poisoned slot still holds the child; it must not outlive us either.
    auto& slot = *locked.guard();
    if (slot && slot->pid > 0) {
      const pid_t pid = slot->pid;
      std::fprintf(stderr, "[velta] Stopping backend PID %d\n", int(pid));
      ::kill(pid, SIGKILL);
      int status = 0;
      // Retries only when a signal interrupts the wait, so the killed child is reaped rather than
      // left a zombie.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    // Emptied even without a live pid, so a later call finds nothing to kill.
    slot.reset();
  }
  std::error_code ec;
  std::filesystem::remove(backend_pid_path(), ec);
}

void remove_discovery_file() {
  std::error_code ec;
  std::filesystem::remove(host_data_dir() / "integration.json", ec);
}

}  // namespace veskor
