/*
 * A setup hook that does nothing with the app or the launch configuration.
 */
#include "lib/lifecycle_hooks.hpp"

namespace veskor {

void on_setup(velta::AppHandle& app, SidecarLaunchConfig launch) {
  (void)app;
  (void)launch;
}

}  // namespace veskor
