/*
 * Sends named host events to the pages: plain events with a null payload, and "backend-ready" with
 * the backend's port as a JSON number.
 */
#include "lib/sidecar/sidecar_events.hpp"

#include <string>

namespace veskor {

void emit_app_event(const velta::AppHandle& app, std::string_view name) {
  app.emit(std::string(name), nullptr);
}

nlohmann::json backend_ready_payload(std::uint16_t port) { return nlohmann::json(port); }

void emit_backend_ready(const velta::AppHandle& app, std::uint16_t port) {
  app.emit("backend-ready", backend_ready_payload(port));
}

}  // namespace veskor
