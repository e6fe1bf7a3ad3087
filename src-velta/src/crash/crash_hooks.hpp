// Crash reporting's hooks for the host (see lib/crash_hooks.hpp): the panic
// report with the application version, and the backend death watch.
#pragma once

#include "lib/crash_hooks.hpp"

namespace veskor {

CrashHooks crash_reporting_hooks();

}  // namespace veskor
