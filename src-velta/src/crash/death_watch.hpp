// The backend death watch: notices a backend that ended while the host still
// owned it, reports it and tells the pages.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

inline constexpr std::chrono::milliseconds kDeathWatchInterval{2000};

// Body of the death-watch thread for the running application.
void watch_sidecar_exit(velta::AppHandle app, std::string app_version, std::chrono::steady_clock::time_point started);

// The watch itself. Every `interval` it asks, under the slot's lock, whether
// the child has ended. It ends quietly when the lock is poisoned, the slot is
// empty (the host stopped the backend) or the query fails. When the child
// has ended on its own it, still under the lock: logs the exit, stores a
// crash report, empties the slot, clears `ready` and calls `emit_died`,
// which must not wait for another thread. `found_running`, when given, is
// called (under the lock) after each look that found the child running.
void watch_child_exit(SidecarChild& child, BackendReady* ready, std::string_view app_version,
                      std::chrono::steady_clock::time_point started, const std::function<void()>& emit_died,
                      std::chrono::milliseconds interval = kDeathWatchInterval,
                      const std::function<void()>& found_running = nullptr);

}  // namespace veskor
