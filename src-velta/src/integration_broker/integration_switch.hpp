// Switching the local integration on and off, and its status record.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "integration_broker/broker_server.hpp"
#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

struct IntegrationStatus {
  bool enabled = false;
  bool running = false;
};

// {"enabled":…,"running":…}, compact, in this order.
std::string integration_status_json(const IntegrationStatus& status);

// `enabled` as switched; `running` when a token and the server are recorded.
IntegrationStatus current_integration_status(IntegrationHost& host);

// The outside work a switch does, replaceable in tests. Each step answers
// nothing on success, else its error text.
struct IntegrationSwitchSteps {
  std::function<BrokerStart()> start_broker;
  std::function<std::string()> new_token;
  std::function<std::optional<std::string>(const std::optional<std::string>&)> send_token;
  std::function<std::optional<std::string>()> write_discovery_file;
  std::function<void()> remove_discovery_file;
  std::function<std::optional<std::string>(bool)> save_setting;
  std::function<void(const std::string&)> log;
};

IntegrationSwitchSteps integration_switch_steps(velta::AppHandle& app);

// Switches on (a new token every time; broker, backend, discovery file,
// stored setting) or off. When switching on fails at any step after the
// token was made, the token is withdrawn from the backend and cleared and
// the discovery file removed, so "off" on screen always means off.
// Answers the status after the change, or the error text.
std::variant<IntegrationStatus, std::string> set_integration_enabled(IntegrationHost& host, bool enabled,
                                                                     const IntegrationSwitchSteps& steps);

}  // namespace veskor
