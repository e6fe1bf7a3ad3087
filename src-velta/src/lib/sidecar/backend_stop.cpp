/*
 * Shuts the backend down by taking the sidecar child out of the app's managed slot under its lock,
 * then killing and reaping it. The pid file is deleted afterwards whatever happened, and the
 * discovery file is deleted by its own function.
 */
#include "lib/sidecar/backend_stop.hpp"

#include <cstdio>
#include <utility>

#include "lib/host_files.hpp"
#include "lib/sidecar/sidecar_process.hpp"

namespace veskor {

std::filesystem::path backend_pid_path() { return host_data_dir() / "backend.pid"; }

void stop_backend(velta::AppHandle& app) {
  const auto child = app.try_state<SidecarChild>();
  stop_sidecar_child(child.get(), backend_pid_path());
}

void stop_sidecar_child(SidecarChild* child, const std::filesystem::path& pid_file) {
  if (child != nullptr) {
    auto locked = child->lock.lock();
    if (!locked.poisoned()) {
      auto& slot = *locked.guard();
      // The exchange empties the slot before the kill, so a second stop finds nothing there and
      // only removes the pid file.
      if (std::optional<SidecarProcess> taken = std::exchange(slot, std::nullopt)) {
        std::fputs("[velta] Killing backend process...\n", stderr);
        kill_and_reap(*taken);
        std::fputs("[velta] Backend process killed and reaped\n", stderr);
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove(pid_file, ignored);
}

void remove_discovery_file() {
  std::error_code ignored;
  std::filesystem::remove(host_data_dir() / "integration.json", ignored);
}

}  // namespace veskor
