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
// The colour of a theme: white for light; near black for dark or an unknown one.
velta::Rgba theme_background(std::optional<velta::Theme> theme);

}  // namespace veskor
