#include "lib/sidecar/sidecar_parent_watch.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "lib/host_files.hpp"

namespace veskor {

bool automation_mode_requested() {
  const char* value = std::getenv("VESKOR_E2E_AUTOMATION");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void wait_until_parent_changes(pid_t recorded, std::chrono::milliseconds interval) {
  do {
    std::this_thread::sleep_for(interval);
  } while (::getppid() == recorded);
}

void watch_automation_parent(velta::AppHandle app, pid_t recorded_parent) {
  wait_until_parent_changes(recorded_parent);
  host_log("Automation parent process ended — exiting through the normal shutdown path");
  // The request is queued on the main loop, which raises the exit-requested
  // run event (discovery file removed, backend stopped). While this process
  // lives the loop takes requests: once it has ended, the process ends with
  // it.
  app.exit(0);
}

}  // namespace veskor
