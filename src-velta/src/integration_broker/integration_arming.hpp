// Where the host's start-up brings up the integration: the broker in the
// set-up hook and the discovery file once the backend's endpoint is known.
#pragma once

#include <optional>
#include <string>

#include "velta/app.hpp"

namespace veskor {

// Set-up hook: starts the broker when the integration is on; a failure is
// logged as "Integration broker launch failed: {}".
void start_integration_at_setup(velta::AppHandle& app);

// After the backend's announcement was accepted: when the integration is on,
// starts the broker and writes the discovery file. Answers the first error.
std::optional<std::string> arm_integration_discovery(velta::AppHandle& app);

// arm_integration_discovery, logging the outcome as the launch thread does.
void arm_integration_discovery_logged(velta::AppHandle app);

}  // namespace veskor
