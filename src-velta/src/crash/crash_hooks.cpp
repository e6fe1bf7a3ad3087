/*
 * Builds the crash-reporting CrashHooks: one hook records the application version and installs the
 * panic report, the other is the backend death watch.
 */
#include "crash/crash_hooks.hpp"

#include "crash/crash_report.hpp"
#include "crash/death_watch.hpp"
#include "crash/panic_report.hpp"

namespace veskor {

CrashHooks crash_reporting_hooks() {
  CrashHooks hooks;
  hooks.install_panic_report = [](const std::string& app_version) {
    set_crash_app_version(app_version);
    install_report_host_panic();
  };
  hooks.watch_backend_exit = watch_sidecar_exit;
  return hooks;
}

}  // namespace veskor
