/*
 * Brings up the integration at two points of start-up, and does nothing unless the
 * `IntegrationHost` state exists with its enabled flag set. The set-up hook only starts the broker
 * and logs a failure. The arming step starts the broker and then writes the discovery file,
 * stopping at the first error. The logged variant takes the handle by value and only logs.
 */
#include "integration_broker/integration_arming.hpp"

#include "integration_broker/broker_server.hpp"
#include "integration_broker/discovery_file.hpp"
#include "lib/app_state.hpp"
#include "lib/host_files.hpp"

namespace veskor {
namespace {

bool integration_enabled(velta::AppHandle& app) {
  // A missing `IntegrationHost` state reads as off, the same as a cleared flag.
  auto host = app.try_state<IntegrationHost>();
  return host && host->enabled.load();
}

}  // namespace

void start_integration_at_setup(velta::AppHandle& app) {
  if (!integration_enabled(app)) return;
  BrokerStart started = start_integration_broker(app);
  if (auto* error = std::get_if<std::string>(&started)) host_log("Integration broker launch failed: " + *error);
}

std::optional<std::string> arm_integration_discovery(velta::AppHandle& app) {
  if (!integration_enabled(app)) return std::nullopt;
  BrokerStart started = start_integration_broker(app);
  if (auto* error = std::get_if<std::string>(&started)) return *error;
  if (auto error = write_discovery_file(app)) return error;
  host_log("Integration discovery armed for the announced backend endpoint");
  return std::nullopt;
}

void arm_integration_discovery_logged(velta::AppHandle app) {
  if (auto error = arm_integration_discovery(app)) host_log("Integration discovery arm failed: " + *error);
}

}  // namespace veskor
