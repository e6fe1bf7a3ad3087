// The host-panic crash report: crash reporting's hook in the panic chain.
#pragma once

#include "lib/panic_hook.hpp"

namespace veskor {

// Stores a host-panic report (location and thread name only, never the
// message) when crash reporting is allowed. Never throws.
void report_host_panic(const PanicInfo& info);

// Installs report_host_panic in front of the hook installed before it (see
// install_panic_report).
void install_report_host_panic();

}  // namespace veskor
