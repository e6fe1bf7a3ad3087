#include "lib/lifecycle_hooks.hpp"

#include <cstdio>

#include "lib/backend_stop.hpp"
#include "lib/host_files.hpp"

namespace veskor {

namespace {

std::optional<velta::Window> main_webview_window(velta::AppHandle& app) { return app.get_window("main"); }

}  // namespace

void on_setup(velta::AppHandle& app, SidecarLaunchConfig launch) {
  (void)app;
  (void)launch;
}

void on_run_event(velta::AppHandle& app, const velta::RunEvent& event) {
  switch (event.kind) {
    case velta::RunEvent::Kind::ExitRequested:
      if (event.code)
        std::fprintf(stderr, "[velta] Exit requested with code %d — killing backend\n", *event.code);
      else
        std::fprintf(stderr, "[velta] Exit requested — killing backend\n");
      remove_discovery_file();
      stop_backend(app);
      break;
    case velta::RunEvent::Kind::Exit:
      std::fprintf(stderr, "[velta] Final exit — running final clean-up\n");
      remove_discovery_file();
      stop_backend(app);
      break;
    default:
      break;
  }
}

void on_second_instance(velta::AppHandle& app, std::vector<std::string>, std::string) {
  auto window = main_webview_window(app);
  if (!window) return;
  (void)window->unminimize();
  (void)window->set_focus();
}

void apply_theme_background(const velta::Window& window) {
  const auto theme = window.theme();
  const velta::Rgba color = theme == velta::Theme::Light ? velta::Rgba{255, 255, 255, 255} : velta::Rgba{10, 10, 10, 255};
  if (window.set_background_color(color)) (void)window.set_webview_background_color(color);
}

}  // namespace veskor
