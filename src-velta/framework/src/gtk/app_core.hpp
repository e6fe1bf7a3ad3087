#pragma once
// Private state of a running application; shared by the toolkit glue files.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "velta/app.hpp"
#include "velta/task_pool.hpp"

namespace velta {

struct WindowSlot {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // The window's configured start page while its first load is pending: that
  // load is the application's own and is not put to the navigation hooks,
  // which may have moved on by the time the web engine asks about it.
  std::string start_url;
  // Events the current page listens for, with a count per event.
  std::map<std::string, int> listened;
  std::uint64_t next_listener_id = 1;
  // Files being dragged over the web view (see drag_drop.cpp).
  struct FileDrag {
    bool active = false;       // the drag carries a file list and is ours
    bool entered = false;      // "enter" was sent for it
    bool dropping = false;     // dropped; waiting for the list
    bool list_requested = false;
    guint pending_leave = 0;   // idle source that sends the deferred "leave"
    double x = 0, y = 0;
  } file_drag;
};

class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  AppContext context;
  std::shared_ptr<StateRegistry> registry;
  std::vector<std::shared_ptr<Plugin>> plugins;
  CommandHandler handler;
  SetupHook setup;
  RunEventHandler on_event;
  // Picks a new window's first background from the desktop's theme.
  std::function<Rgba(std::optional<Theme>)> theme_background;

  WebKitWebContext* web_context = nullptr;
  std::thread::id main_thread;
  std::unique_ptr<TaskPool> pool;

  // Windows live on the main thread only.
  std::map<std::string, std::unique_ptr<WindowSlot>> windows;

  std::atomic<bool> exit_started{false};
  std::atomic<bool> restart_requested{false};
  int exit_code = 0;
  bool loop_running = false;
  bool automation = false;

  WindowSlot* find_window(const std::string& label);
  WindowSlot* find_window(WebKitWebView* view);

  // Runs `fn` on the main thread and waits for it; direct when already there.
  // Returns false when the main loop is gone and `fn` did not run.
  bool run_on_main_sync(const std::function<void()>& fn);
  void post_main(std::function<void()> fn);

  // Exit path: announces the exit request, destroys windows and ends the loop.
  void request_exit(std::optional<int> code);
  // After the loop: final run event, plug-in clean-up, restart, process end.
  [[noreturn]] void finish();

  void dispatch_run_event(const RunEvent& event);
  AppHandle handle() { return AppHandle(shared_from_this()); }
};

// Toolkit glue, one file each.
void register_page_scheme(AppCore& core);
void register_ipc_scheme(AppCore& core);
void create_configured_windows(AppCore& core);
// One window with its web view, replacing a closed window of the same label.
void create_window_now(AppCore& core, const WindowConfig& cfg);
void connect_navigation_guard(AppCore& core, WindowSlot& slot);
void inject_page_scripts(AppCore& core, WebKitUserContentManager* manager);
void deliver_event(AppCore& core, const std::string& event, const nlohmann::json& payload);
// Delivers an event to one window's page, when it listens for it.
void deliver_window_event(WindowSlot& slot, const std::string& event, const nlohmann::json& payload);
// Files dropped on the window's web view become the page's drag-and-drop events.
void connect_file_drops(AppCore& core, WindowSlot& slot);
void enable_automation(AppCore& core);
// The desktop's theme as the toolkit's settings (or GTK_THEME) tell it.
std::optional<Theme> toolkit_theme(GtkSettings* settings);
// Marks the desktop's theme on the root element of every page of the view
// (data-desktop-theme), from before the page's own first style and script.
void mark_desktop_theme(WebKitWebView* view, GtkSettings* settings);
// Framework commands ("plugin:app|..." and "plugin:event|...").
bool handle_builtin_command(AppCore& core, std::string_view plugin, std::string_view command, Invoke& call);

}  // namespace velta
