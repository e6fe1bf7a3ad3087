// Host events that tell the pages about the backend and the update download.
#pragma once

#include <cstdint>
#include <string_view>

#include "velta/app.hpp"

namespace veskor {

// The named event with the payload null, to every listener. Never waits for
// the main thread, so it may be called while holding a state lock.
void emit_app_event(const velta::AppHandle& app, std::string_view name);

// The payload of "backend-ready": the port as a JSON number, not a string.
nlohmann::json backend_ready_payload(std::uint16_t port);

// "backend-ready" with the port as a JSON number.
void emit_backend_ready(const velta::AppHandle& app, std::uint16_t port);

}  // namespace veskor
