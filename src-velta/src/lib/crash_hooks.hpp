// The small interface through which crash reporting plugs into the host. The
// program's entry installs crash reporting's hooks before start-up; start-up
// and the backend launch call them without knowing crash reporting. Unset
// hooks do nothing.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "velta/app.hpp"

namespace veskor {

struct CrashHooks {
  // Start-up, once the application version is known: records the version for
  // reports and puts the panic report into the panic chain.
  std::function<void(const std::string& app_version)> install_panic_report;
  // The backend launch, once the managed origin is stored: the body of the
  // backend death watch's thread.
  std::function<void(velta::AppHandle app, std::string app_version, std::chrono::steady_clock::time_point started)>
      watch_backend_exit;
};

// Installed once, before start-up runs.
void set_crash_hooks(CrashHooks hooks);
const CrashHooks& crash_hooks();

}  // namespace veskor
