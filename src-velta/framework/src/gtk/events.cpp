// Host-to-page events and the framework's own commands.
#include <cctype>

#include "app_core.hpp"

namespace velta {

namespace {

// Event names: letters, digits and "-", "/", ":", "_".
bool valid_event_name(const std::string& name) {
  if (name.empty() || name.size() > 256) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
  return true;
}

}  // namespace

void deliver_window_event(WindowSlot& slot, const std::string& event, const nlohmann::json& payload) {
  if (!slot.view) return;
  // Only events the page has listened for, with a count above zero, are sent to it.
  auto it = slot.listened.find(event);
  if (it == slot.listened.end() || it->second <= 0) return;
  // The payload travels as a JSON string argument: data, never script text.
  const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "eventName", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&builder, "{sv}", "payloadJson", g_variant_new_string(text.c_str()));
  // The dictionary's keys become the function's arguments. The call sets no callback, so its
  // result and any error are dropped.
  webkit_web_view_call_async_javascript_function(
      slot.view, "const ipc = window.__VELTA_IPC__; if (ipc) ipc.dispatch(eventName, payloadJson);", -1,
      g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void deliver_event(AppCore& core, const std::string& event, const nlohmann::json& payload) {
  for (auto& [label, slot] : core.windows) deliver_window_event(*slot, event, payload);
}

// True means the call was answered here; false leaves the command to other handlers, including
// every "app" command other than "version".
bool handle_builtin_command(AppCore& core, std::string_view plugin, std::string_view command, Invoke& call) {
  if (plugin == "app" && command == "version") {
    auto app = core.handle();
    call.responder.resolve(app.package_version());
    return true;
  }
  if (plugin != "event") return false;
  auto* slot = core.find_window(call.window_label);
  if (!slot) {
    call.responder.reject("the calling window is gone");
    return true;
  }
  auto event = call.args.find("event");
  if (event == call.args.end() || !event->is_string() || !valid_event_name(event->get<std::string>())) {
    call.responder.reject("invalid args `event` for command `" + std::string(command) + "`: expected an event name");
    return true;
  }
  const auto name = event->get<std::string>();
  if (command == "listen") {
    // Counts stack per window. Listening twice and unlistening once keeps delivery on. The id
    // increases across all events and is not tied to a name.
    slot->listened[name] += 1;
    call.responder.resolve(slot->next_listener_id++);
    return true;
  }
  if (command == "unlisten") {
    auto it = slot->listened.find(name);
    // Unlistening a name that was never listened for still resolves.
    if (it != slot->listened.end() && --it->second <= 0) slot->listened.erase(it);
    call.responder.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace velta
