#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

#include "crash/panic_hook.hpp"
#include "lib/lifecycle_hooks.hpp"
#include "lib/sidecar/sidecar_launch.hpp"
#include "lib/sidecar/sidecar_parent_watch.hpp"

namespace veskor {
namespace {

// A plain unnamed thread that nobody joins; the host cannot go on without it.
template <class... Args>
void start_detached(const char* what, Args&&... args) {
  try {
    std::thread(std::forward<Args>(args)...).detach();
  } catch (const std::system_error&) {
    host_panic(std::string("failed to spawn the ") + what);
  }
}

}  // namespace

void on_setup(velta::AppHandle& app, SidecarLaunchConfig launch) {
  // 1. Automation mode: end with the process that started us.
  if (automation_mode_requested()) {
    start_detached("automation parent watcher", watch_automation_parent, app, ::getppid());
  }

  // 2. The backend launch; nobody waits for it.
  start_detached("backend launch thread", launch_sidecar, app, std::move(launch));

  // 3. The integration broker starts here when the integration is switched
  //    on; it comes with the integration subsystem.
}

}  // namespace veskor
