#pragma once
// Application builder, application handle, windows, plug-ins and run events.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "velta/context.hpp"
#include "velta/invoke.hpp"
#include "velta/state.hpp"

namespace velta {

class AppCore;
class AppHandle;
struct WindowSlot;

enum class Theme { Light, Dark };

// A window with one web view. Methods may be called from any thread: calls
// from other threads are carried over to the main thread and waited for, so
// never call them while holding a lock the main thread may need.
class Window {
 public:
  Window(std::shared_ptr<AppCore> core, std::string label);
  const std::string& label() const { return label_; }

  bool unminimize() const;
  bool show() const;
  bool set_focus() const;
  bool is_visible() const;
  std::optional<Theme> theme() const;
  bool set_background_color(Rgba color) const;
  bool set_webview_background_color(Rgba color) const;
  bool navigate(const std::string& url) const;
  // The web view's current URL, as the engine reports it (already canonical).
  std::optional<std::string> url() const;

 private:
  std::shared_ptr<AppCore> core_;
  std::string label_;
};

struct RunEvent {
  enum class Kind { Ready, ExitRequested, Exit };
  Kind kind;
  std::optional<int> code;  // only for ExitRequested
};

// A plug-in: named, initialised in registration order when the application is
// built, may veto navigations and may answer "plugin:<name>|<command>" calls.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  virtual void initialize(AppHandle& app) { (void)app; }
  // Asked before every navigation of an application web view; false stops it.
  virtual bool on_navigation(const Window& window, const std::string& url) {
    (void)window; (void)url;
    return true;
  }
  // Called at the final exit, after the run-event handler.
  virtual void on_exit(AppHandle& app) { (void)app; }
  // Answers a command of this plug-in; returns false when it has no such command.
  virtual bool handle(AppHandle& app, std::string_view command, Invoke& call) {
    (void)app; (void)command; (void)call;
    return false;
  }
};

// Answers a host command. Returns false for a name it does not know, leaving
// the call unanswered; the channel then rejects it with "Command {} not found".
using CommandHandler = std::function<bool(AppHandle&, Invoke&)>;
using SetupHook = std::function<void(AppHandle&)>;
using RunEventHandler = std::function<void(AppHandle&, const RunEvent&)>;

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  template <class T>
  std::shared_ptr<T> try_state() const { return registry().try_get<T>(); }

  const AppContext& context() const;
  std::string package_version() const;
  std::optional<Window> get_window(const std::string& label) const;
  std::vector<Window> windows() const;
  // Opens a window after start-up; answers the error text when it cannot
  // (a window of that label is open, or the event loop has ended).
  std::optional<std::string> create_window(const WindowConfig& config) const;

  // Sends an event with a JSON payload to every page that listens for it.
  // Safe from any thread: it only posts to the main thread.
  void emit(const std::string& event, nlohmann::json payload) const;

  // Asks the application to end with `code` through the normal exit path.
  void exit(int code) const;
  // Ends through the normal exit path and starts the program again.
  void restart() const;

  std::optional<std::filesystem::path> resource_dir() const;

  // Runs `task` on the main thread later (safe from any thread).
  void run_on_main(std::function<void()> task) const;
  // run_on_main, refused with an error text once the event loop has ended.
  std::optional<std::string> try_run_on_main(std::function<void()> task) const;
  // Runs `task` on the blocking-task pool.
  void spawn_blocking(std::function<void()> task) const;

  bool is_main_thread() const;
  const std::shared_ptr<AppCore>& core() const { return core_; }

 private:
  const StateRegistry& registry() const;
  std::shared_ptr<AppCore> core_;
};

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}
  AppHandle handle() const { return AppHandle(core_); }
  // Creates the configured windows, calls the set-up hook and runs the event
  // loop. Never returns: the process ends with the exit code.
  [[noreturn]] void run(RunEventHandler on_event);

 private:
  std::shared_ptr<AppCore> core_;
};

class Builder {
 public:
  Builder();
  Builder& plugin(std::shared_ptr<Plugin> plugin);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    registry_->manage<T>(std::move(value));
    return *this;
  }
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  // The folder where the web engine keeps its caches and storage; without
  // one it uses its own defaults in the user's home.
  Builder& web_data_dir(std::filesystem::path dir);
  // The background a window and its web view show before the page paints,
  // chosen from the desktop's theme when the window is created (replaces the
  // configured colour), so the first frame already has the theme's colour.
  Builder& theme_background(std::function<Rgba(std::optional<Theme>)> pick);
  // Builds the application. Plug-ins initialise here, in registration order;
  // the single-instance plug-in may end a second process here.
  std::variant<App, std::string> build(AppContext context);

 private:
  std::shared_ptr<StateRegistry> registry_;
  std::vector<std::shared_ptr<Plugin>> plugins_;
  CommandHandler handler_;
  SetupHook setup_;
  std::optional<std::filesystem::path> web_data_dir_;
  std::function<Rgba(std::optional<Theme>)> theme_background_;
};

}  // namespace velta
