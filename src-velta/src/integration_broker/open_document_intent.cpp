/*
 * Carries an outside tool's open-document request into the window. The id is stored under the
 * pending-intent lock for the page to take once, and the window work is posted to the main thread.
 * That work restores or recreates the main window, then emits the event carrying the id.
 */
#include "integration_broker/open_document_intent.hpp"

#include "lib/host_files.hpp"
#include "lib/lifecycle_hooks.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {

std::optional<std::string> queue_open_document_intent(velta::AppHandle& app, const std::string& document_id) {
  if (auto pending = app.try_state<PendingIntegrationIntent>()) {
    auto locked = pending->lock.lock();
    // With no state or a poisoned lock the id is not stored, but the main-thread work is still
    // posted.
    if (!locked.poisoned()) *locked.guard() = document_id;
  }
  return app.try_run_on_main([app, document_id]() mutable { handle_open_document_intent(app, document_id); });
}

velta::WindowConfig recreated_main_window(const std::optional<std::uint16_t>& backend_port) {
  velta::WindowConfig config;
  config.label = "main";
  config.title = "Veskor";
  config.url = backend_port ? "http://127.0.0.1:" + std::to_string(*backend_port) : "index.html";
  config.width = 1280;
  config.height = 800;
  config.min_width = 1024;
  config.min_height = 600;
  config.background_color = velta::Rgba{10, 10, 10, 255};
  return config;
}

void handle_open_document_intent(velta::AppHandle& app, const std::string& document_id) {
  if (auto window = app.get_window("main")) {
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
  } else {
    std::optional<std::uint16_t> port;
    if (auto origin = app.try_state<ManagedOrigin>())
      if (auto value = managed_origin_snapshot(*origin)) port = value->port;
    if (auto error = app.create_window(recreated_main_window(port))) {
      host_log("Failed to recreate the main window for an integration intent: " + *error);
    } else {
      // The theme background is applied only when the new window is found again by its label.
      if (auto created = app.get_window("main")) apply_theme_background(*created);
      host_log("Main window recreated for an integration open-document intent");
    }
  }
  app.emit("integration-open-document", nlohmann::json{{"document_id", document_id}});
}

std::optional<std::string> take_integration_intent(PendingIntegrationIntent& pending) {
  auto locked = pending.lock.lock();
  if (locked.poisoned()) return std::nullopt;
  // Moving out and then resetting leaves the slot empty, so a second take answers none.
  std::optional<std::string> id = std::move(*locked.guard());
  locked.guard()->reset();
  return id;
}

}  // namespace veskor
