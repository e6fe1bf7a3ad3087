// The backend launch thread: from the located executable to a running,
// announced backend on a validated loopback origin.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

struct LaunchTimings {
  std::chrono::seconds self_check_budget{60};
  std::chrono::seconds self_check_retry_budget{120};
  // Counted from the moment the child is in `SidecarChild`.
  std::chrono::milliseconds announcement_deadline{180'000};
};

// What the launch needs of the running application.
struct LaunchSite {
  std::shared_ptr<SidecarChild> child;
  std::shared_ptr<BackendFailure> failure;
  ManagedOrigin origin;
  std::function<void()> emit_backend_failed;
  std::function<void()> stop_backend;
  // Waits, bounded, until the start page is up to hear about the backend;
  // runs before the origin is stored. Optional.
  std::function<void()> await_start_page;
  // Starts the work that follows an accepted announcement (readiness thread,
  // death watch) with the stored origin and the backend's start instant.
  // May throw std::system_error when a thread cannot be started.
  std::function<void(const ManagedOriginValue& origin, std::chrono::steady_clock::time_point started)> hand_over;
};

// Body of the launch thread, started once by the set-up hook.
void launch_sidecar(velta::AppHandle app, SidecarLaunchConfig config);

// The launch from the self-check on, for an executable already located and
// a stale backend already cleared. Every end that leaves no usable backend
// is logged and emits "backend-failed"; a started backend is then stopped.
void launch_located_backend(const std::filesystem::path& executable, const SidecarLaunchConfig& config,
                            LaunchSite& site, const LaunchTimings& timings = {});

}  // namespace veskor
