// An outside tool's request to show a document: the id becomes the pending
// intent, the main window comes forward (or is opened again) and the page
// hears "integration-open-document".
#pragma once

#include <optional>
#include <string>

#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

// Stores `document_id` as the pending intent (replacing one nobody took) and
// posts the window work to the main thread. Answers at once: nothing, or the
// error text when the event loop has ended (the id stays stored).
std::optional<std::string> queue_open_document_intent(velta::AppHandle& app, const std::string& document_id);

// On the main thread: restores, shows and focuses the main window, or opens
// a new one on the backend's origin when it was closed; then sends the event.
void handle_open_document_intent(velta::AppHandle& app, const std::string& document_id);

// Takes the pending id out, so it is answered once; none when empty or the
// lock is poisoned.
std::optional<std::string> take_integration_intent(PendingIntegrationIntent& pending);

// The settings of a recreated main window: on "http://127.0.0.1:{port}" when
// the backend's port is known, else on the embedded start page.
velta::WindowConfig recreated_main_window(const std::optional<std::uint16_t>& backend_port);

}  // namespace veskor
