// The host's hooks into the application's life cycle: the set-up hook that
// starts the background work, the run events that clean up at exit, the
// second-instance callback and the window's theme background.
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#include "integration_broker/integration_arming.hpp"
#include "lib/panic_hook.hpp"
#include "lib/lifecycle_hooks.hpp"
#include "lib/sidecar/backend_stop.hpp"
#include "lib/sidecar/sidecar_launch.hpp"
#include "lib/sidecar/sidecar_parent_watch.hpp"
#include "packaged_self_check/packaged_self_check.hpp"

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

  // 3. The integration broker, when the integration is switched on.
  start_integration_at_setup(app);
}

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

void on_second_instance(velta::AppHandle& app, std::vector<std::string>, std::string) {
  auto window = app.get_window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->set_focus();
}

velta::Rgba theme_background(std::optional<velta::Theme> theme) {
  return theme == velta::Theme::Light ? kLightPageBackground : kDarkPageBackground;
}

void apply_theme_background(const velta::Window& window) {
  const velta::Rgba color = theme_background(window.theme());
  if (window.set_background_color(color)) (void)window.set_webview_background_color(color);
}

}  // namespace veskor
