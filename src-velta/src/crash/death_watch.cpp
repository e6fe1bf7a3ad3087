/*
 * Runs the backend death watch. watch_sidecar_exit fetches the SidecarChild and BackendReady
 * states from the application and hands them to watch_child_exit. That function polls the child
 * under its lock until the host empties the slot, a query fails, or the child ends on its own; in
 * the last case it logs the exit, stores a report, marks the backend not ready and emits
 * backend-died.
 */
#include "crash/death_watch.hpp"

#include <thread>

#include "crash/crash_report.hpp"
#include "lib/host_files.hpp"
#include "lib/sidecar/sidecar_events.hpp"
#include "lib/sidecar/sidecar_process.hpp"

namespace veskor {

void watch_sidecar_exit(velta::AppHandle app, std::string app_version, std::chrono::steady_clock::time_point started) {
  const auto child = app.try_state<SidecarChild>();
  // Without a SidecarChild state there is no backend to watch, so the thread ends at once.
  if (!child) return;
  const auto ready = app.try_state<BackendReady>();
  // Emitting only posts to the main thread; it never waits for it, which
  // matters because the main thread may be waiting for the child's lock.
  watch_child_exit(*child, ready.get(), app_version, started, [&app] { emit_app_event(app, "backend-died"); });
}

void watch_child_exit(SidecarChild& child, BackendReady* ready, std::string_view app_version,
                      std::chrono::steady_clock::time_point started, const std::function<void()>& emit_died,
                      std::chrono::milliseconds interval, const std::function<void()>& found_running) {
  while (true) {
    // The lock is taken only after the sleep and released at the end of each pass, so other
    // threads can use the slot between looks.
    std::this_thread::sleep_for(interval);
    auto locked = child.lock.lock();
    if (locked.poisoned()) return;
    auto& slot = *locked.guard();
    if (!slot) return;
    const ChildState state = try_wait_child(*slot);
    if (state == ChildState::QueryFailed) return;
    if (state == ChildState::Running) {
      if (found_running) found_running();
      continue;
    }

    const ProcessExit exit = process_exit_from_wait_status(*slot->wait_status);
    host_log("Backend exited unexpectedly (" + exit_status_text(exit) + ") — see sidecar-stderr.log");
    write_crash_report(
        backend_died_report(app_version, exit, uptime_secs(started, std::chrono::steady_clock::now()), unix_now_secs()));
    // Emptying the slot under the same lock leaves it as a stop by the host would, for whoever
    // takes the lock next.
    slot.reset();
    if (ready != nullptr) ready->ready.store(false);
    emit_died();
    return;
  }
}

}  // namespace veskor
