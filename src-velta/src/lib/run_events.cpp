/*
 * Handles the two shutdown events of the app's run loop. Both the exit request and the final exit
 * log to standard error, delete the discovery file, stop any running self-check and stop the
 * backend. Every other event is ignored.
 */
#include <cstdio>

#include "lib/backend_stop.hpp"
#include "lib/lifecycle_hooks.hpp"
#include "packaged_self_check/packaged_self_check.hpp"

namespace veskor {

void on_run_event(velta::AppHandle& app, const velta::RunEvent& event) {
  switch (event.kind) {
    case velta::RunEvent::Kind::ExitRequested:
      if (event.code)
        std::fprintf(stderr, "[velta] Exit requested with code %d — killing backend\n", *event.code);
      else
        std::fprintf(stderr, "[velta] Exit requested — killing backend\n");
      remove_discovery_file();
      stop_running_self_check();
      stop_backend(app);
      break;
    case velta::RunEvent::Kind::Exit:
      std::fprintf(stderr, "[velta] Final exit — running final clean-up\n");
      remove_discovery_file();
      stop_running_self_check();
      stop_backend(app);
      break;
    default:
      break;
  }
}

}  // namespace veskor
