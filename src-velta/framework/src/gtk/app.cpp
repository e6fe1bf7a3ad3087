// Builder, application handle and the application's life cycle on the GTK
// main loop.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>

#include "app_core.hpp"
#include "velta/recent_files.hpp"
#include "velta/startup_timeline.hpp"
#include "velta/web_network.hpp"

namespace velta {

WindowSlot* AppCore::find_window(const std::string& label) {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : it->second.get();
}

// Looks a view up with a linear scan over every window, because windows are keyed by label only.
WindowSlot* AppCore::find_window(WebKitWebView* view) {
  for (auto& [label, slot] : windows)
    if (slot->view == view) return slot.get();
  return nullptr;
}

void AppCore::post_main(std::function<void()> fn) {
  // The task is boxed on the heap because GLib owns it until it runs, and the destroy callback
  // frees the box afterwards. If the calling thread owns the default context, GLib may run the
  // task at once.
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool AppCore::run_on_main_sync(const std::function<void()>& fn) {
  // On the main thread the task runs directly, because posting it and then waiting would block the
  // very loop that has to run it.
  if (std::this_thread::get_id() == main_thread) {
    fn();
    return true;
  }
  // The promise is shared so that the posted task can still set it after this caller has stopped
  // waiting.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  post_main([fn, done] {
    fn();
    done->set_value();
  });
  // The loop can end while we wait; then the task never runs.
  while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    // Waits in 100 ms slices and gives up only once exit has begun and the loop has stopped.
    if (exit_started.load() && !loop_running) return false;
  }
  return true;
}

void AppCore::dispatch_run_event(const RunEvent& event) {
  if (!on_event) return;
  auto app = handle();
  on_event(app, event);
}

void AppCore::request_exit(std::optional<int> code) {
  // Only the first request goes on, and later calls are ignored along with their codes.
  if (exit_started.exchange(true)) return;
  exit_code = code.value_or(0);
  // The event carries the code as it was given, which is empty when none was passed, while
  // `exit_code` falls back to 0.
  dispatch_run_event(RunEvent{RunEvent::Kind::ExitRequested, code});
  for (auto& [label, slot] : windows) {
    if (slot->window) gtk_widget_destroy(slot->window);
    // Both pointers are cleared so that later lookups treat the window as closed.
    slot->window = nullptr;
    slot->view = nullptr;
  }
  // The toolkit writes the recent files once more as the main loop ends.
  drop_pending_dialog_choices();
  if (loop_running) gtk_main_quit();
}

namespace {

std::vector<std::string> own_arguments() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

void restart_process() {
  std::vector<std::string> args = own_arguments();
  std::string program = "/proc/self/exe";
  // A non-empty APPIMAGE variable names the file to start again instead of the running executable.
  if (const char* appimage = std::getenv("APPIMAGE"); appimage && *appimage) program = appimage;
  if (args.empty()) args.push_back(program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // On success `execv` replaces the process and never returns, so the lines after it run only on
  // failure.
  execv(program.c_str(), argv.data());
  const int error = errno;
  std::fprintf(stderr, "[velta] restart failed: could not start %s: %s\n", program.c_str(), std::strerror(error));
}

// The web engine's own files (caches, storage) live in the given folder, and
// the application's loopback traffic is never proxied.
WebKitWebContext* new_web_context(const std::optional<std::filesystem::path>& data_dir) {
  WebKitWebsiteDataManager* manager = nullptr;
  if (data_dir) {
    const std::string data = (*data_dir / "data").string();
    const std::string cache = (*data_dir / "cache").string();
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
  } else {
    manager = webkit_website_data_manager_new(nullptr);
  }
  const WebProxyChoice proxy = web_proxy_choice([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  });
  // Without a proxy variable the data manager keeps its default proxy settings.
  if (proxy.custom) {
    std::vector<const gchar*> ignore;
    for (const auto& host : proxy.ignore_hosts) ignore.push_back(host.c_str());
    // The list must end with a null entry, and its strings point into `proxy`, which outlives the
    // call.
    ignore.push_back(nullptr);
    auto* settings = webkit_network_proxy_settings_new(proxy.proxy_uri->c_str(), ignore.data());
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
  }
  auto* context = webkit_web_context_new_with_website_data_manager(manager);
  // Drops this function's reference once the manager has been handed to the context.
  g_object_unref(manager);
  return context;
}

}  // namespace

void AppCore::finish() {
  // Clearing this lets a `run_on_main_sync` that is still waiting return false.
  loop_running = false;
  dispatch_run_event(RunEvent{RunEvent::Kind::Exit, std::nullopt});
  auto app = handle();
  for (auto& plugin : plugins) plugin->on_exit(app);
  // Flushes every C stream here, because `std::_Exit` does not.
  std::fflush(nullptr);
  if (restart_requested.load()) {
    restart_process();
    // A restart that could not start the program still ends as a restart does.
    std::_Exit(0);
  }
  // Like a program that returns from its event loop: no global destructors
  // race the threads that are still running.
  std::_Exit(exit_code);
}

// ---- AppHandle ----

const StateRegistry& AppHandle::registry() const { return *core_->registry; }
const AppContext& AppHandle::context() const { return core_->context; }

std::string AppHandle::package_version() const {
  // A configured version wins; otherwise the package version is joined as major.minor.patch, for
  // example 2.0.13.
  if (core_->context.config.version) return *core_->context.config.version;
  const auto& v = core_->context.package.version;
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::optional<Window> AppHandle::get_window(const std::string& label) const {
  bool found = false;
  // Windows are only read on the main thread, and the flag copies the result out. If the loop has
  // ended, `found` stays false and the result is empty.
  core_->run_on_main_sync([&] {
    auto* slot = core_->find_window(label);
    found = slot && slot->window;
  });
  if (!found) return std::nullopt;
  return Window(core_, label);
}

std::vector<Window> AppHandle::windows() const {
  std::vector<std::string> labels;
  // Labels are gathered on the main thread and turned into handles afterwards; the list is empty
  // if the loop has ended.
  core_->run_on_main_sync([&] {
    for (auto& [label, slot] : core_->windows)
      if (slot->window) labels.push_back(label);
  });
  std::vector<Window> out;
  for (auto& l : labels) out.emplace_back(core_, l);
  return out;
}

void AppHandle::emit(const std::string& event, nlohmann::json payload) const {
  auto core = core_;
  // The core is captured by value so that it stays alive until the event is delivered on the main
  // thread.
  core->post_main([core, event, payload = std::move(payload)] { deliver_event(*core, event, payload); });
}

void AppHandle::exit(int code) const {
  auto core = core_;
  core->post_main([core, code] { core->request_exit(code); });
}

void AppHandle::restart() const {
  // The exit request of a restart carries the largest exit code, so the
  // run-event handler can tell it from an ordinary exit.
  core_->restart_requested = true;
  // The flag is set before the exit is requested, so `finish` sees it when the loop ends.
  exit(std::numeric_limits<int>::max());
}

std::optional<std::filesystem::path> AppHandle::resource_dir() const {
  std::error_code ec;
  // The resource folder is the running executable's folder, and any error reading the link gives
  // nothing.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

void AppHandle::run_on_main(std::function<void()> task) const { core_->post_main(std::move(task)); }

std::optional<std::string> AppHandle::try_run_on_main(std::function<void()> task) const {
  // Returns a reason when the task is refused; nothing means it was posted.
  if (core_->exit_started.load()) return std::string("the event loop has ended");
  core_->post_main(std::move(task));
  return std::nullopt;
}

std::optional<std::string> AppHandle::create_window(const WindowConfig& config) const {
  // The error starts as the loop-ended message, which is what is returned if the task never runs
  // or exit has begun; it is cleared only after the window is made.
  std::optional<std::string> error = std::string("the event loop has ended");
  core_->run_on_main_sync([&] {
    if (core_->exit_started.load()) return;
    if (auto* slot = core_->find_window(config.label); slot && slot->window) {
      error = "a window labelled " + config.label + " is already open";
      return;
    }
    create_window_now(*core_, config);
    error.reset();
  });
  return error;
}

void AppHandle::spawn_blocking(std::function<void()> task) const {
  // The pool exists only after `build` has passed toolkit set-up, and until then a task given here
  // is not run.
  if (core_->pool) core_->pool->spawn(std::move(task));
}

bool AppHandle::is_main_thread() const { return std::this_thread::get_id() == core_->main_thread; }

// ---- Builder ----

Builder::Builder() : registry_(std::make_shared<StateRegistry>()) {}

Builder& Builder::plugin(std::shared_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::web_data_dir(std::filesystem::path dir) {
  web_data_dir_ = std::move(dir);
  return *this;
}

Builder& Builder::theme_background(std::function<Rgba(std::optional<Theme>)> pick) {
  theme_background_ = std::move(pick);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

std::variant<App, std::string> Builder::build(AppContext context) {
  auto core = std::make_shared<AppCore>();
  core->context = std::move(context);
  core->registry = registry_;
  core->plugins = plugins_;
  core->handler = handler_;
  core->setup = setup_;
  core->theme_background = theme_background_;
  // Every later main-thread check compares against the thread that calls `build`.
  core->main_thread = std::this_thread::get_id();
  core->automation = [] {
    const char* v = std::getenv("VESKOR_E2E_AUTOMATION");
    // Automation is turned on only when the variable is exactly "1".
    return v && std::string_view(v) == "1";
  }();

  // Plug-ins first: the single-instance plug-in ends a second process here,
  // before any window or web engine exists.
  auto app = core->handle();
  for (auto& plugin : core->plugins) plugin->initialize(app);
  timeline_mark("plug-ins initialised");

  // Plug-ins have already been initialised when this failure is returned.
  if (!gtk_init_check(nullptr, nullptr)) return std::string("failed to initialise GTK: no display available");
  timeline_mark("toolkit initialised");
  keep_dialog_choices_out_of_recent_files();
  // Command tasks block (dialogs, file I/O): the pool grows past its core
  // size rather than let stuck tasks hold every thread.
  core->pool = std::make_unique<TaskPool>(std::max(4u, std::thread::hardware_concurrency()), kMaxBlockingThreads);
  // Asset set-up runs after toolkit set-up and before the web engine exists.
  if (core->context.assets) core->context.assets->setup();

  core->web_context = new_web_context(web_data_dir_);
  register_page_scheme(*core);
  register_ipc_scheme(*core);
  if (core->automation) enable_automation(*core);
  timeline_mark("web engine ready");
  return App(core);
}

void App::run(RunEventHandler on_event) {
  core_->on_event = std::move(on_event);
  create_configured_windows(*core_);
  timeline_mark("windows created");
  // The flag is set before the set-up hook, so an exit requested in the hook calls
  // `gtk_main_quit`.
  core_->loop_running = true;
  if (core_->setup) {
    auto app = core_->handle();
    core_->setup(app);
  }
  timeline_mark("set-up hook done");
  core_->dispatch_run_event(RunEvent{RunEvent::Kind::Ready, std::nullopt});
  // If the set-up hook or the Ready handler already asked to exit, the main loop is skipped.
  if (!core_->exit_started.load()) gtk_main();
  // `finish` ends the process, so `run` never returns.
  core_->finish();
}

}  // namespace velta
