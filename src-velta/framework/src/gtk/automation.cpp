// Lets a WebDriver session drive the main web view (end-to-end tests only).
#include "app_core.hpp"

namespace velta {

namespace {

// The session is given the window labelled "main", else the first window in label order, else no
// view when none is open.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  auto* slot = core->find_window(std::string("main"));
  if (!slot && !core->windows.empty()) slot = core->windows.begin()->second.get();
  return slot ? slot->view : nullptr;
}

// Each session started on this context is named after the configured product and then asks,
// through "create-web-view", for the view it drives.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* info = webkit_application_info_new();
  webkit_application_info_set_name(info, static_cast<AppCore*>(data)->context.config.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

// The core's address is the signal data, so the core must outlive the web context's automation
// sessions.
void enable_automation(AppCore& core) {
  webkit_web_context_set_automation_allowed(core.web_context, TRUE);
  g_signal_connect(core.web_context, "automation-started", G_CALLBACK(on_automation_started), &core);
}

}  // namespace velta
