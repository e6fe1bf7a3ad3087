// Windows with one web view each, created from the configuration, and the
// window operations the host uses.
#include <cctype>
#include <cstdlib>
#include <string>

#include "app_core.hpp"
#include "velta/startup_timeline.hpp"

namespace velta {

namespace {

// Scales each 0–255 channel to GDK's 0.0–1.0 range by dividing by 255, so 255 becomes 1.0 and 128
// about 0.502; alpha is scaled the same way.
GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// The native-background call is deprecated in GTK 3, so the deprecation warning is silenced around
// this one wrapper only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void set_native_background(GdkWindow* native, const GdkRGBA& colour) { gdk_window_set_background_rgba(native, &colour); }
G_GNUC_END_IGNORE_DEPRECATIONS

void on_window_realized(GtkWidget* window, gpointer) {
  // The colour is the one paint_window_background stored on the window; before any paint there is
  // none and nothing happens.
  auto* colour = static_cast<GdkRGBA*>(g_object_get_data(G_OBJECT(window), "velta-bg-colour"));
  // Runs after the default realize handler, when the GdkWindow exists, so a colour painted before
  // realization still reaches the native window.
  if (auto* native = gtk_widget_get_window(window); native && colour) set_native_background(native, *colour);
}

// The window's own background, painted before the web view has drawn.
void paint_window_background(GtkWidget* window, Rgba c) {
  // Builds one CSS rule for the window with alpha written to three decimals, so a = 128 gives
  // 0.502.
  auto* provider = gtk_css_provider_new();
  // The longest rule, with every channel 255 and alpha 1.000, is about 55 characters, so 96 bytes
  // holds any colour.
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", c.r, c.g, c.b, c.a / 255.0);
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  // The provider from an earlier call is removed first; otherwise both rules would stay on the
  // style context.
  auto* old = g_object_get_data(G_OBJECT(window), "velta-bg-provider");
  auto* style = gtk_widget_get_style_context(window);
  if (old) gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(old));
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Storing the new provider under the same key makes GLib unref the old one, and the window keeps
  // the new one alive.
  g_object_set_data_full(G_OBJECT(window), "velta-bg-provider", provider, g_object_unref);
  // The windowing system fills the window with this colour the moment it
  // maps, before the toolkit has drawn anything.
  auto* colour = new GdkRGBA(to_gdk(c));
  // Replacing the key frees the previous colour through the deleter; the window owns the copy the
  // realize handler reads.
  g_object_set_data_full(G_OBJECT(window), "velta-bg-colour", colour, [](gpointer p) { delete static_cast<GdkRGBA*>(p); });
  // An already realized window gets the colour now; an unrealized one gets it later from
  // on_window_realized.
  if (auto* native = gtk_widget_get_window(window)) set_native_background(native, *colour);
}

std::string resolve_window_url(const std::string& url) {
  // Any URL with a scheme is loaded unchanged.
  if (url.find("://") != std::string::npos) return url;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return "velta://localhost/" + path;
}

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  // Closing the last open window ends the application through the exit path.
  int open = 0;
  // Counts windows other than this one whose slot still holds a widget; slots of closed windows
  // stay in the map with a null window.
  for (auto& [label, slot] : core->windows)
    if (slot->window && slot->window != widget) ++open;
  if (open == 0) {
    core->request_exit(std::nullopt);
    return TRUE;  // request_exit destroys the windows itself
  }
  for (auto& [label, slot] : core->windows)
    if (slot->window == widget) {
      // Nulling the slot makes with_slot and on_view_close treat this label as closed while its
      // entry stays in core->windows.
      slot->window = nullptr;
      slot->view = nullptr;
    }
  // FALSE lets GTK's default handler destroy the widget.
  return FALSE;
}

// Timeline only: when the page's scripts ran (DOMContentLoaded), by the
// page's own clock.
void mark_page_scripts_ran(GObject* view, GAsyncResult* result, gpointer) {
  // With no GError passed, a failed evaluation just yields null and no mark is made.
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (!value) return;
  // The script's result is an absolute time in milliseconds, timeOrigin plus the event's offset,
  // or 0 when the page has no navigation entry.
  const double at = jsc_value_to_double(value);
  g_object_unref(value);
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  timeline_mark_at(at, std::string("page scripts ran ") + (uri ? uri : ""));
}

void mark_page_load(WebKitWebView* view, WebKitLoadEvent event) {
  const char* uri = webkit_web_view_get_uri(view);
  // Commit is marked at once; on finish the page is asked for its DOMContentLoaded time, which
  // arrives later through mark_page_scripts_ran.
  if (event == WEBKIT_LOAD_COMMITTED) timeline_mark(std::string("page load committed ") + (uri ? uri : ""));
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* script =
      "(() => { const n = performance.getEntriesByType('navigation')[0];"
      " return n ? performance.timeOrigin + n.domContentLoadedEventStart : 0; })()";
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, mark_page_scripts_ran, nullptr);
}

gboolean mark_first_draw(GtkWidget* window, cairo_t*, gpointer) {
  timeline_mark("window first drawn");
  // Disconnecting itself means only the first draw is marked; returning FALSE lets drawing go on.
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(mark_first_draw), nullptr);
  return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // Timeline marks are taken for every event, before the filter below.
  if (timeline_enabled()) mark_page_load(view, event);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* core = static_cast<AppCore*>(data);
  // A new document starts without listeners.
  if (auto* slot = core->find_window(view)) slot->listened.clear();
}

// window.close() from the page, or a driver closing the window: the same as
// the user closing it.
void on_view_close(WebKitWebView* view, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  auto* slot = core->find_window(view);
  if (!slot || !slot->window) return;
  // The widget is taken before on_delete runs, because on_delete nulls slot->window.
  GtkWidget* window = slot->window;
  // When other windows remain, on_delete only clears the slot and returns FALSE, so the widget is
  // destroyed here, as GTK would do after a delete-event; when it returns TRUE the exit path
  // destroys the windows.
  if (!on_delete(window, nullptr, core)) gtk_widget_destroy(window);
}

// Returning null from "create" gives WebKit no view for the new window, so page requests for new
// windows open nothing.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void create_window_now(AppCore& core, const WindowConfig& cfg) {
  {
    auto slot = std::make_unique<WindowSlot>();
    slot->label = cfg.label;

    // Page scripts go into the content manager before the view exists, so they apply from the
    // first document on.
    auto* manager = webkit_user_content_manager_new();
    inject_page_scripts(core, manager);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", core.web_context,
                                              "user-content-manager", manager, "is-controlled-by-automation",
                                              core.automation ? TRUE : FALSE, nullptr));
    // The view holds its own reference to the manager, so this one is released.
    g_object_unref(manager);
    auto* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), cfg.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), cfg.width, cfg.height);
    // Hints are set only when at least one minimum is configured; the missing one becomes 0.
    if (cfg.min_width || cfg.min_height) {
      GdkGeometry hints{};
      hints.min_width = cfg.min_width.value_or(0);
      hints.min_height = cfg.min_height.value_or(0);
      gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (cfg.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), cfg.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), cfg.decorations);
    gtk_window_set_accept_focus(GTK_WINDOW(window), TRUE);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), cfg.focus);
    // The icon is used only when its bytes are exactly width × height × 4 RGBA values, so 32 × 32
    // needs 4096; a zero width or any other length keeps the default icon.
    if (core.context.icon.width && core.context.icon.rgba.size() == std::size_t(core.context.icon.width) * core.context.icon.height * 4) {
      // With no destroy function the pixbuf borrows core.context.icon's bytes instead of copying
      // them; each row is width × 4 bytes.
      auto* pixbuf = gdk_pixbuf_new_from_data(core.context.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                              int(core.context.icon.width), int(core.context.icon.height),
                                              int(core.context.icon.width) * 4, nullptr, nullptr);
      gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
      g_object_unref(pixbuf);
    }
    // Before the first show and the first load: the window's first frame
    // and the view's empty page already have the background.
    std::optional<Rgba> background = cfg.background_color;
    // When the theme hook is set, its result for the toolkit's current theme replaces the
    // configured colour.
    if (core.theme_background) background = core.theme_background(toolkit_theme(gtk_widget_get_settings(window)));
    if (background) {
      paint_window_background(window, *background);
      auto c = to_gdk(*background);
      // The same colour goes to the view, so its blank page matches the window.
      webkit_web_view_set_background_color(view, &c);
    }
    mark_desktop_theme(view, gtk_widget_get_settings(window));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    slot->window = window;
    slot->view = view;
    // The pointer stays valid after the unique_ptr moves into the map, since the slot itself does
    // not move; an existing slot with the same label is replaced.
    auto* raw = slot.get();
    core.windows[cfg.label] = std::move(slot);

    // Connected after the default handler, so the GdkWindow exists when the stored background is
    // applied.
    g_signal_connect_after(window, "realize", G_CALLBACK(on_window_realized), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &core);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &core);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), &core);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), &core);
    connect_navigation_guard(core, *raw);
    if (cfg.drag_drop_enabled) connect_file_drops(core, *raw);

    raw->start_url = resolve_window_url(cfg.url);
    webkit_web_view_load_uri(view, raw->start_url.c_str());
    if (cfg.maximized) gtk_window_maximize(GTK_WINDOW(window));
    if (cfg.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
    // The draw handler is connected only while the timeline is on, and it removes itself after the
    // first frame.
    if (timeline_enabled()) g_signal_connect(window, "draw", G_CALLBACK(mark_first_draw), nullptr);
    if (cfg.visible) gtk_widget_show_all(window);
    // "window shown" is marked even when the window stays hidden.
    timeline_mark("window shown");
    // Focus goes to the view only for a window that was actually shown.
    if (cfg.visible && cfg.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  }
}

void create_configured_windows(AppCore& core) {
  // Windows are created in configuration order, and only for entries with create set.
  for (const auto& cfg : core.context.config.windows)
    if (cfg.create) create_window_now(core, cfg);
}

// ---- Window ----

Window::Window(std::shared_ptr<AppCore> core, std::string label) : core_(std::move(core)), label_(std::move(label)) {}

namespace {
template <class F>
bool with_slot(AppCore& core, const std::string& label, F&& f) {
  bool ok = false;
  // The lambda runs on the main thread and this call waits for it, so f may touch GTK objects and
  // the by-reference captures stay valid.
  core.run_on_main_sync([&] {
    auto* slot = core.find_window(label);
    // A missing label, or a slot cleared by on_delete, leaves ok false without calling f.
    if (slot && slot->window && slot->view) ok = f(*slot);
  });
  return ok;
}
}  // namespace

bool Window::unminimize() const {
  return with_slot(*core_, label_, [](WindowSlot& s) {
    gtk_window_deiconify(GTK_WINDOW(s.window));
    return true;
  });
}

bool Window::show() const {
  return with_slot(*core_, label_, [](WindowSlot& s) {
    gtk_widget_show_all(s.window);
    return true;
  });
}

bool Window::set_focus() const {
  return with_slot(*core_, label_, [](WindowSlot& s) {
    if (!gtk_widget_get_visible(s.window)) return true;  // a hidden window stays hidden
    gtk_window_present(GTK_WINDOW(s.window));
    gtk_widget_grab_focus(GTK_WIDGET(s.view));
    return true;
  });
}

bool Window::is_visible() const {
  // False both for a hidden window and for a closed or unknown label.
  return with_slot(*core_, label_, [](WindowSlot& s) { return gtk_widget_get_visible(s.window) == TRUE; });
}

std::optional<Theme> toolkit_theme(GtkSettings* settings) {
  // Null settings give no theme.
  if (!settings) return std::nullopt;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  std::string lower = name ? name : "";
  g_free(name);
  // GTK_THEME ("Name:dark") overrides the settings' theme, for the toolkit
  // and for the web engine's dark colour scheme alike.
  if (const char* forced = std::getenv("GTK_THEME"); forced && *forced) lower = forced;
  // Lowercasing lets "Adwaita-Dark" and "Adwaita:dark" both match; GTK_THEME=Adwaita:dark gives
  // Dark even when the settings name a light theme.
  for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // Either the dark preference or "dark" anywhere in the name gives Dark; anything else, an empty
  // name included, gives Light.
  return (prefer_dark || lower.find("dark") != std::string::npos) ? Theme::Dark : Theme::Light;
}

std::optional<Theme> Window::theme() const {
  std::optional<Theme> theme;
  with_slot(*core_, label_, [&](WindowSlot& s) {
    theme = toolkit_theme(gtk_widget_get_settings(s.window));
    // An empty result means the label has no open window or GTK gave no settings.
    return theme.has_value();
  });
  return theme;
}

bool Window::set_background_color(Rgba color) const {
  return with_slot(*core_, label_, [&](WindowSlot& s) {
    paint_window_background(s.window, color);
    return true;
  });
}

bool Window::set_webview_background_color(Rgba color) const {
  return with_slot(*core_, label_, [&](WindowSlot& s) {
    auto c = to_gdk(color);
    // Only the web view's colour changes; the window's CSS and native background stay as they
    // were.
    webkit_web_view_set_background_color(s.view, &c);
    return true;
  });
}

bool Window::navigate(const std::string& url) const {
  return with_slot(*core_, label_, [&](WindowSlot& s) {
    // The URL is loaded as given, without resolve_window_url.
    webkit_web_view_load_uri(s.view, url.c_str());
    return true;
  });
}

std::optional<std::string> Window::url() const {
  std::optional<std::string> out;
  with_slot(*core_, label_, [&](WindowSlot& s) {
    // WebKit may have no URI yet, which leaves the result empty, as a closed window does.
    if (const char* uri = webkit_web_view_get_uri(s.view)) out = uri;
    return true;
  });
  return out;
}

}  // namespace velta
