// Every navigation of an application web view is put to the plug-ins first;
// new windows are never opened by pages.
#include "app_core.hpp"

namespace velta {

namespace {

struct GuardData {
  AppCore* core;
  std::string label;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* guard = static_cast<GuardData*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  auto* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Frames navigate through here too, so a frame of a foreign origin is
  // stopped by the same hooks as a foreign page.
  std::string url(uri);
  if (auto* slot = guard->core->find_window(guard->label); slot && !slot->start_url.empty()) {
    const bool start_page = url == slot->start_url;
    slot->start_url.clear();
    if (start_page) return FALSE;
  }
  Window window(guard->core->shared_from_this(), guard->label);
  for (auto& plugin : guard->core->plugins) {
    if (!plugin->on_navigation(window, url)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

void connect_navigation_guard(AppCore& core, WindowSlot& slot) {
  auto* data = new GuardData{&core, slot.label};
  g_signal_connect_data(slot.view, "decide-policy", G_CALLBACK(on_decide_policy), data,
                        [](gpointer p, GClosure*) { delete static_cast<GuardData*>(p); }, GConnectFlags(0));
}

}  // namespace velta
