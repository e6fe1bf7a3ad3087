// Automation mode: the host ends through its normal shutdown path once the
// process that started it has ended, so neither the host nor its backend
// outlives an automation run.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "velta/app.hpp"

namespace veskor {

inline constexpr std::chrono::milliseconds kParentWatchInterval{2000};

// True when VESKOR_E2E_AUTOMATION is exactly "1".
bool automation_mode_requested();

// Returns once this process's parent is no longer `recorded` (it ended and
// the process was handed to another parent); checks every `interval`,
// the first time one interval after the call.
void wait_until_parent_changes(pid_t recorded, std::chrono::milliseconds interval = kParentWatchInterval);

// Body of the watcher thread: waits for the parent to change, logs it and
// asks the application to exit with code 0.
void watch_automation_parent(velta::AppHandle app, pid_t recorded_parent);

}  // namespace veskor
