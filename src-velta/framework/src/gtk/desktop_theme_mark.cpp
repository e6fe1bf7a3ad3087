// Every page of a web view learns the desktop's theme before any of its own
// styles or scripts: a script that runs at document start marks the root
// element, <html data-desktop-theme="dark"> or "light", so the page's very
// first paint, before its scripts have run, can already be in that theme.
// The mark follows the toolkit's settings, so a page that loads after the
// desktop changed its theme gets the new one.
#include <string>

#include "app_core.hpp"

namespace velta {

namespace {

constexpr const char* kMarkScript = "velta-desktop-theme-script";

std::string mark_source(Theme theme) {
  const char* name = theme == Theme::Dark ? "dark" : "light";
  return std::string("(function () { var root = document.documentElement;"
                     " if (root) root.setAttribute('data-desktop-theme', '") +
         name + "'); })();";
}

void replace_mark(WebKitWebView* view, GtkSettings* settings) {
  auto* manager = webkit_web_view_get_user_content_manager(view);
  if (auto* old = static_cast<WebKitUserScript*>(g_object_get_data(G_OBJECT(view), kMarkScript)))
    webkit_user_content_manager_remove_script(manager, old);
  // The settings are never null here, so the toolkit always answers a theme.
  const Theme theme = toolkit_theme(settings).value_or(Theme::Light);
  auto* script = webkit_user_script_new(mark_source(theme).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  g_object_set_data_full(G_OBJECT(view), kMarkScript, script,
                         [](gpointer p) { webkit_user_script_unref(static_cast<WebKitUserScript*>(p)); });
}

void on_settings_changed(gpointer view, GParamSpec*, gpointer settings) {
  replace_mark(WEBKIT_WEB_VIEW(view), GTK_SETTINGS(settings));
}

}  // namespace

void mark_desktop_theme(WebKitWebView* view, GtkSettings* settings) {
  if (!settings) return;
  replace_mark(view, settings);
  for (const char* signal : {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme"})
    g_signal_connect_object(settings, signal, G_CALLBACK(on_settings_changed), view, G_CONNECT_SWAPPED);
}

}  // namespace velta
