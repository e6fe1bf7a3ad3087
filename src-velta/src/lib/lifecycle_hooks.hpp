#pragma once
// The host's hooks into the application's life cycle.
#include <optional>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

// Once the event loop is ready and the main window is open: starts the
// host's background work.
void on_setup(velta::AppHandle& app, SidecarLaunchConfig launch);

// Every run event; cleans up at the exit request and at the final exit.
void on_run_event(velta::AppHandle& app, const velta::RunEvent& event);

// A second launch brings the main window forward; its arguments mean nothing.
void on_second_instance(velta::AppHandle& app, std::vector<std::string> args, std::string cwd);

// Window and web view take the background colour of the window's theme.
void apply_theme_background(const velta::Window& window);
// The page's own background in each theme (the `--background` colours of the
// web interface's stylesheet), so that nothing flashes before it paints.
inline constexpr velta::Rgba kLightPageBackground{255, 255, 255, 255};
inline constexpr velta::Rgba kDarkPageBackground{2, 8, 23, 255};
// The colour of a theme: the light page's for light; the dark page's for dark
// or an unknown one. Also picks each window's first background.
velta::Rgba theme_background(std::optional<velta::Theme> theme);

}  // namespace veskor
