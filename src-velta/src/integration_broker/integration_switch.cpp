/*
 * Switches the integration on or off through injected steps, keeping the token under the
 * `IntegrationHost` lock and the flag in its atomic. Switching on runs the broker, a new token,
 * the backend hand-over, the discovery file and the stored setting, in that order. It undoes
 * earlier steps when one fails and sets the flag only after all succeed. Switching off clears the
 * flag first, then the token and the file, and tolerates a failed withdrawal.
 */
#include "integration_broker/integration_switch.hpp"

#include "integration_broker/discovery_file.hpp"
#include "integration_broker/integration_settings.hpp"
#include "integration_broker/token_handover.hpp"
#include "lib/host_files.hpp"
#include "lib/sidecar/backend_stop.hpp"
#include "lib/uuid.hpp"

namespace veskor {
namespace {

bool set_token(IntegrationHost& host, std::optional<std::string> token) {
  auto locked = host.lock.lock();
  // A poisoned lock leaves the token unchanged and reports failure.
  if (locked.poisoned()) return false;
  locked.guard()->token = std::move(token);
  return true;
}

std::variant<IntegrationStatus, std::string> switch_on(IntegrationHost& host, const IntegrationSwitchSteps& steps) {
  BrokerStart started = steps.start_broker();
  if (auto* error = std::get_if<std::string>(&started)) return *error;
  if (!set_token(host, steps.new_token())) return std::string("integration state unavailable");
  // The token is read back through the lock, so the backend receives exactly what is stored.
  if (auto error = steps.send_token(integration_token(host))) {
    set_token(host, std::nullopt);
    return *error;
  }
  std::optional<std::string> error = steps.write_discovery_file();
  if (!error) error = steps.save_setting(true);
  if (error) {
    // Nothing of the half-made switch may stay live behind a switch that shows off.
    (void)steps.send_token(std::nullopt);
    set_token(host, std::nullopt);
    steps.remove_discovery_file();
    return *error;
  }
  host.enabled.store(true);
  return current_integration_status(host);
}

std::variant<IntegrationStatus, std::string> switch_off(IntegrationHost& host, const IntegrationSwitchSteps& steps) {
  // The flag drops before any outside step, so the status reads off even when a later step fails.
  // Only the error from saving the setting is returned.
  host.enabled.store(false);
  set_token(host, std::nullopt);
  steps.remove_discovery_file();
  // A failed withdrawal is only logged and does not stop the switch.
  if (auto error = steps.send_token(std::nullopt)) steps.log("Integration disarm request failed: " + *error);
  if (auto error = steps.save_setting(false)) return *error;
  return current_integration_status(host);
}

}  // namespace

std::string integration_status_json(const IntegrationStatus& status) {
  return std::string("{\"enabled\":") + (status.enabled ? "true" : "false") +
         ",\"running\":" + (status.running ? "true" : "false") + "}";
}

IntegrationStatus current_integration_status(IntegrationHost& host) {
  IntegrationStatus status;
  status.enabled = host.enabled.load();
  auto locked = host.lock.lock();
  // `running` needs both a token and a server recorded, and a poisoned lock reads as not running.
  status.running = !locked.poisoned() && locked.guard()->token && locked.guard()->server;
  return status;
}

IntegrationSwitchSteps integration_switch_steps(velta::AppHandle& app) {
  IntegrationSwitchSteps steps;
  // Each lambda holds its own copy of the handle. The lambdas are mutable because the called
  // functions take the handle by non-const reference.
  steps.start_broker = [app]() mutable { return start_integration_broker(app); };
  steps.new_token = [] { return random_uuid_v4(); };
  steps.send_token = [app](const std::optional<std::string>& token) mutable {
    return send_integration_token(app, token);
  };
  steps.write_discovery_file = [app]() mutable { return write_discovery_file(app); };
  steps.remove_discovery_file = [] { remove_discovery_file(); };
  steps.save_setting = [](bool enabled) { return save_integration_settings(enabled); };
  steps.log = [](const std::string& line) { host_log(line); };
  return steps;
}

std::variant<IntegrationStatus, std::string> set_integration_enabled(IntegrationHost& host, bool enabled,
                                                                     const IntegrationSwitchSteps& steps) {
  return enabled ? switch_on(host, steps) : switch_off(host, steps);
}

}  // namespace veskor
