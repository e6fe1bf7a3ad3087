/*
 * Builds a host-panic crash report from the panic's location and the current thread's name, then
 * writes it; install_report_host_panic registers that step through install_panic_report.
 */
#include "crash/panic_report.hpp"

#include "crash/crash_report.hpp"
#include "lib/host_files.hpp"

namespace veskor {

void report_host_panic(const PanicInfo& info) {
  try {
    const std::string file = info.location ? info.location->file : std::string();
    const std::uint32_t line = info.location ? info.location->line : 0;
    write_crash_report(host_panic_report(crash_app_version(), file, line,
                                         current_thread_report_name(), unix_now_secs()));
  } catch (...) {
    // Reporting never stands in the way of the panic.
  }
}

void install_report_host_panic() { install_panic_report(report_host_panic); }

}  // namespace veskor
