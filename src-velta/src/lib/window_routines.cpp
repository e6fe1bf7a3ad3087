/*
 * Window routines: a second launch restores and focuses the existing main window, and the
 * background follows the theme, white for Light and near-black for any other theme or none.
 */
#include "lib/lifecycle_hooks.hpp"

namespace veskor {

void on_second_instance(velta::AppHandle& app, std::vector<std::string>, std::string) {
  auto window = app.get_window("main");
  if (!window) return;
  (void)window->unminimize();
  (void)window->set_focus();
}

velta::Rgba theme_background(std::optional<velta::Theme> theme) {
  return theme == velta::Theme::Light ? velta::Rgba{255, 255, 255, 255} : velta::Rgba{10, 10, 10, 255};
}

void apply_theme_background(const velta::Window& window) {
  const velta::Rgba color = theme_background(window.theme());
  // The webview gets the colour only after the window has taken it.
  if (window.set_background_color(color)) (void)window.set_webview_background_color(color);
}

}  // namespace veskor
