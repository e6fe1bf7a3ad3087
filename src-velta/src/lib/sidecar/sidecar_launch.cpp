/*
 * Starts the backend child process and sees it through to a validated origin. launch_sidecar
 * locates the executable, clears a stale backend and wires a LaunchSite to the application's state
 * and events. launch_located_backend then runs the engine self-check, spawns the child with piped
 * output and starts the output pumps. It records the pid, stores the child in the shared
 * SidecarChild state and waits for the bound-port message. It checks that message against the
 * launch identity, stores the origin and hands over to the readiness and exit-watch threads. Once
 * the child is in SidecarChild, every failure path stops it through site.stop_backend; before that
 * point it is killed and reaped directly.
 */
#include "lib/sidecar/sidecar_launch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "integration_broker/integration_arming.hpp"
#include "lib/crash_hooks.hpp"
#include "lib/sidecar/backend_stop.hpp"
#include "lib/host_files.hpp"
#include "lib/sidecar/sidecar_channel.hpp"
#include "lib/sidecar/sidecar_environment.hpp"
#include "lib/sidecar/sidecar_events.hpp"
#include "lib/sidecar/sidecar_folder_listing.hpp"
#include "lib/sidecar/sidecar_location.hpp"
#include "lib/sidecar/sidecar_pid_file.hpp"
#include "lib/sidecar/sidecar_process.hpp"
#include "lib/sidecar/sidecar_pumps.hpp"
#include "lib/sidecar/sidecar_readiness.hpp"
#include "lib/sidecar/sidecar_utf8.hpp"
#include "lib/start_page_latch.hpp"
#include "packaged_self_check/packaged_self_check.hpp"

namespace veskor {
namespace {

// Paths are only shown in log lines, so bytes that are not valid UTF-8 are replaced there and do
// not make the line fail.
std::string display(const std::filesystem::path& path) { return lossy_utf8_text(path.native()); }

// Runs the engine self-check, once more with the doubled budget after a
// time-out. False (logged, recorded, announced) when the engines do not load.
bool engines_load(const std::filesystem::path& executable, LaunchSite& site, const LaunchTimings& timings) {
  // Only a Timeout is retried. With the default timings the first run gets 60 s and the retry 120
  // s. Any other failure, including a timeout on the retry, goes straight to the failure branch
  // below.
  auto outcome = run_packaged_self_check(executable, timings.self_check_budget);
  if (const auto* failure = std::get_if<SelfCheckFailure>(&outcome); failure && *failure == SelfCheckFailure::Timeout) {
    host_log(
        "Packaged engine self-check timed out — retrying once with a doubled budget (first boot after an update "
        "can be slow)");
    outcome = run_packaged_self_check(executable, timings.self_check_retry_budget);
  }
  if (const auto* failure = std::get_if<SelfCheckFailure>(&outcome)) {
    host_log("ERROR: Packaged engine import self-check failed (" + std::string(self_check_failure_text(*failure)) +
             ")");
    // The failure state is optional. The reason string is only written when the state exists and
    // its lock is not poisoned; the event is emitted either way.
    if (site.failure) {
      auto locked = site.failure->lock.lock();
      if (!locked.poisoned()) {
        *locked.guard() = *failure == SelfCheckFailure::Timeout ? "engine_import_timeout" : "engine_import";
      }
    }
    site.emit_backend_failed();
    return false;
  }
  host_log("Packaged engine import self-check passed: " + std::get<std::string>(outcome));
  return true;
}

// Logs what is in the executable's folder when the executable is missing;
// the start is tried all the same.
void describe_missing_executable(const std::filesystem::path& executable) {
  struct stat info {};
  // When stat succeeds the executable is there and nothing is logged. Any stat failure counts as
  // missing, including a permission error.
  if (::stat(executable.c_str(), &info) == 0) return;
  host_log("ERROR: backend binary not found at " + display(executable));
  const std::filesystem::path dir = executable.parent_path();
  auto listing = list_directory_names(dir);
  if (const auto* error = std::get_if<std::error_code>(&listing)) {
    host_log("Cannot read " + display(dir) + ": " + error->message());
  } else {
    host_log("Contents of " + display(dir) + ": " + render_name_list(std::get<std::vector<std::string>>(listing)));
  }
}

// Starts a detached thread; false when the system refuses one.
template <class F>
bool start_thread(F&& body) {
  // std::thread's constructor throws std::system_error when the system cannot start a thread; that
  // exception becomes false here.
  try {
    std::thread(std::forward<F>(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Starts both pumps; on failure ends the child (not yet owned by anyone else)
// and closes the pipe ends no pump took.
bool start_pumps(const SpawnedChild& started, BoundSender sender) {
  // The descriptors are copied out before `sender` is moved into the first lambda.
  const int out_fd = started.stdout_fd;
  const int err_fd = started.stderr_fd;
  // If the stdout pump cannot start, no thread owns either descriptor, so both are closed here. If
  // only the stderr pump fails, the running stdout pump already owns out_fd and the sender, so
  // only err_fd is closed.
  if (!start_thread([out_fd, sender = std::move(sender)]() mutable { pump_sidecar_stdout(out_fd, std::move(sender)); })) {
    ::close(out_fd);
    ::close(err_fd);
    return false;
  }
  if (!start_thread([err_fd] { pump_sidecar_stderr(err_fd); })) {
    ::close(err_fd);
    return false;
  }
  return true;
}

}  // namespace

void launch_located_backend(const std::filesystem::path& executable, const SidecarLaunchConfig& config,
                            LaunchSite& site, const LaunchTimings& timings) {
  // A failed self-check has already been logged and announced, and no process is started.
  if (!engines_load(executable, site, timings)) return;

  host_log("Spawning backend: " + display(executable));
  describe_missing_executable(executable);

  SpawnRequest request;
  request.program = executable;
  // Port 0 lets the backend pick a free loopback port. The port it actually bound comes back
  // through the bound message channel read below.
  request.args = {"serve", "--host", "127.0.0.1", "--port", "0"};
  request.env = backend_environment(current_environment(), config);
  request.stdout_mode = ChildStream::Pipe;
  request.stderr_mode = ChildStream::Pipe;
  // This only adds a log line; the child's environment was already built by backend_environment
  // above.
  if (std::getenv("APPDIR") != nullptr) {
    host_log("AppImage detected — scrubbed LD_LIBRARY_PATH + GTK/GIO/GST vars from the sidecar env");
  }
  auto spawned = spawn_child(request);
  if (const auto* error = std::get_if<std::error_code>(&spawned)) {
    host_log("Failed to spawn backend " + display(executable) + ": " + error->message());
    site.emit_backend_failed();
    return;
  }
  const SpawnedChild started = std::get<SpawnedChild>(spawned);
  // There is no wait status yet: the child is running and has not been reaped.
  SidecarProcess process{started.pid, std::nullopt};

  // The sender goes to the stdout pump and the receiver is read below. The announcement therefore
  // has to reach this thread through the child's standard output.
  auto [sender, receiver] = bound_message_channel();
  if (!start_pumps(started, std::move(sender))) {
    host_log("Backend output readers could not be started");
    // The child is not in SidecarChild yet, so stop_backend could not reach it; it is killed and
    // reaped here instead.
    kill_and_reap(process);
    site.emit_backend_failed();
    return;
  }

  // The pid is recorded so that clear_stale_backend at a later start can find this backend if it
  // is left running.
  record_backend_pid(static_cast<std::uint32_t>(process.pid));
  const auto started_at = std::chrono::steady_clock::now();
  host_log("Backend spawned (pid " + std::to_string(process.pid) + "), waiting for owned listener");
  {
    // try_state may have returned no SidecarChild. A missing state and a poisoned lock take the
    // same path: the child cannot be handed over.
    auto locked = site.child ? std::optional(site.child->lock.lock()) : std::nullopt;
    if (!locked || locked->poisoned()) {
      // Nobody could stop a child we cannot hand over; end it here.
      host_log("Backend child state is unavailable");
      kill_and_reap(process);
      std::error_code ignored;
      // The child is already reaped, so the pid file just written is removed and a later start
      // does not act on that pid.
      std::filesystem::remove(backend_pid_path(), ignored);
      site.emit_backend_failed();
      return;
    }
    *locked->guard() = std::move(process);
  }

  // The deadline is counted from this point, after the child was stored, which matches the note on
  // announcement_deadline.
  const auto deadline = std::chrono::steady_clock::now() + timings.announcement_deadline;
  auto received = receiver.recv_until(deadline);
  if (const auto* failure = std::get_if<RecvFailure>(&received)) {
    host_log("Backend did not report its listener: " + std::string(recv_failure_text(*failure)));
    // From here on the child is owned by SidecarChild, so it is stopped through the application
    // rather than killed locally.
    site.stop_backend();
    site.emit_backend_failed();
    return;
  }
  const SidecarBoundMessage message = std::get<SidecarBoundMessage>(std::move(received));
  // Port 0 is refused, as is any announcement whose launch id differs from this launch's identity.
  if (message.port == 0 || message.launch_id != config.launch_identity) {
    host_log("Backend listener message failed launch-identity validation");
    site.stop_backend();
    site.emit_backend_failed();
    return;
  }

  const ManagedOriginValue origin{message.launch_id, message.port};
  // Runs before the origin is stored, so the start page is listening by the time the origin
  // becomes visible.
  if (site.await_start_page) site.await_start_page();
  {
    auto locked = site.origin.handle->lock();
    if (locked.poisoned()) {
      host_log("Managed-origin state is unavailable");
      site.stop_backend();
      site.emit_backend_failed();
      return;
    }
    *locked.guard() = origin;
  }

  // hand_over starts threads and may throw std::system_error. A backend that is running but not
  // supervised is stopped rather than kept.
  try {
    site.hand_over(origin, started_at);
  } catch (const std::system_error& error) {
    host_log(std::string("Backend supervision could not be started: ") + error.what());
    site.stop_backend();
    site.emit_backend_failed();
  }
}

void launch_sidecar(velta::AppHandle app, SidecarLaunchConfig config) {
  const std::filesystem::path executable = locate_backend_executable(app);
  // The stale backend is cleared before anything is spawned, so an old process and the new one
  // never both own the pid file.
  clear_stale_backend();

  LaunchSite site;
  // Either state may be missing. launch_located_backend tolerates a missing failure state and
  // treats a missing child state as a failed hand-over.
  site.child = app.try_state<SidecarChild>();
  site.failure = app.try_state<BackendFailure>();
  if (auto origin = app.try_state<ManagedOrigin>()) site.origin = *origin;
  site.emit_backend_failed = [app] { emit_app_event(app, "backend-failed"); };
  site.stop_backend = [app]() mutable { stop_backend(app); };
  site.await_start_page = [] { wait_for_start_page(kStartPageWait); };
  // `config` is captured by reference. This holds because hand_over is only called from
  // launch_located_backend below, while this frame still lives.
  site.hand_over = [app, &config](const ManagedOriginValue& origin, std::chrono::steady_clock::time_point started) {
    // The integration's discovery file is armed before the readiness thread starts.
    arm_integration_discovery_logged(app);
    // The readiness thread gets copies of the token, identity and port. It is detached and
    // outlives this launch thread.
    std::thread(wait_ready_and_navigate, app, config.api_token, config.launch_identity, origin.port).detach();
    // The exit watch only starts when a crash hook supplies one.
    if (const auto& watch = crash_hooks().watch_backend_exit)
      std::thread(watch, app, config.app_version, started).detach();
  };
  // The default LaunchTimings apply: 60 s and 120 s self-check budgets and a 180 s announcement
  // deadline.
  launch_located_backend(executable, config, site);
}

}  // namespace veskor
