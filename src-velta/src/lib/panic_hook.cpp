// The panic hook chain: the default hook, host_panic, and std::terminate
// routed through the same chain.
#include "lib/panic_hook.hpp"

#include <glib.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>

namespace veskor {
namespace {

// Guards only g_hook. run_panic_hook copies the pointer under this lock and runs the hook
// unlocked, and the copy keeps that hook alive if another thread replaces it meanwhile.
std::mutex g_hook_mutex;
std::shared_ptr<const PanicHook> g_hook;  // empty: the default hook
// The handler that was in place when install_panic_report first routed terminate here;
// on_terminate calls it after the chain.
std::atomic<std::terminate_handler> g_previous_terminate{nullptr};
thread_local bool t_panicking = false;

// The name a thread carries until it gets one of its own: the process name
// the main thread bore when first asked (at the latest, when crash reporting
// was installed).
const std::string& inherited_thread_name() {
  static const std::string name = [] {
    std::ifstream comm("/proc/self/comm");
    std::string line;
    std::getline(comm, line);
    return line;
  }();
  return name;
}

bool on_main_thread() { return ::gettid() == ::getpid(); }

std::string kernel_thread_name() {
  char name[64] = {};
  // On failure the name is empty, which own_thread_name treats as having no name of its own.
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}

// The thread's own name, made valid UTF-8 (the kernel cuts names at 15 bytes,
// which can split a character); nullopt when it has none.
std::optional<std::string> own_thread_name(std::string_view kernel_name,
                                           std::string_view inherited_name) {
  // A thread still bearing the inherited name counts as unnamed and gets the fallback name, for
  // example a worker whose kernel name equals the process name.
  if (kernel_name.empty() || kernel_name == inherited_name) return std::nullopt;
  // The length is passed, so no terminating NUL is needed; the glib result is a new allocation,
  // freed once copied.
  gchar* valid = g_utf8_make_valid(kernel_name.data(), static_cast<gssize>(kernel_name.size()));
  std::string name(valid);
  g_free(valid);
  return name;
}

void default_panic_hook(const PanicInfo& info) {
  const std::optional<std::string> own =
      own_thread_name(kernel_thread_name(), inherited_thread_name());
  const std::string thread = own ? *own : on_main_thread() ? "main" : "<unnamed>";
  std::string text = "thread '" + thread + "' panicked";
  if (info.location) {
    text += " at " + info.location->file + ":" + std::to_string(info.location->line);
  }
  // For example "thread 'main' panicked at app.cpp:42:\nboom\n"; without a location the " at ..."
  // part is left out.
  text += ":\n" + info.message + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void run_panic_hook(const PanicInfo& info) {
  std::shared_ptr<const PanicHook> hook;
  {
    std::lock_guard lock(g_hook_mutex);
    hook = g_hook;
  }
  // Anything a hook throws is swallowed, so the caller still reaches its abort.
  try {
    if (hook) {
      (*hook)(info);
    } else {
      default_panic_hook(info);
    }
  } catch (...) {
    // The process is ending either way.
  }
}

std::string describe_current_exception() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "uncaught exception of unknown type";
  }
}

[[noreturn]] void abort_during_panic() {
  static constexpr char kMessage[] = "thread panicked while processing panic. aborting.\n";
  std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
  std::abort();
}

[[noreturn]] void on_terminate() {
  if (!t_panicking) {
    // Set before the chain runs, so a terminate raised from within the chain skips straight to the
    // earlier handler.
    t_panicking = true;
    run_panic_hook(PanicInfo{describe_current_exception(), std::nullopt});
  }
  if (const std::terminate_handler previous = g_previous_terminate.load()) previous();
  std::abort();
}

}  // namespace

void host_panic(std::string_view message, SourceLocation location) {
  // A panic raised while this thread is already panicking, such as from inside a hook, aborts
  // without running the hooks again.
  if (t_panicking) abort_during_panic();
  t_panicking = true;
  run_panic_hook(PanicInfo{std::string(message),
                           PanicLocation{location.file_name(), location.line()}});
  std::abort();
}

void set_panic_hook(PanicHook hook) {
  auto stored = hook ? std::make_shared<const PanicHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(g_hook_mutex);
  g_hook = std::move(stored);
}

PanicHook take_panic_hook() {
  std::shared_ptr<const PanicHook> taken;
  {
    std::lock_guard lock(g_hook_mutex);
    taken = std::exchange(g_hook, nullptr);
  }
  if (!taken) return default_panic_hook;
  // The lambda holds the shared pointer, keeping the taken hook alive for as long as the new chain
  // lives.
  return [taken](const PanicInfo& info) { (*taken)(info); };
}

void install_panic_report(PanicHook report) {
  (void)inherited_thread_name();
  PanicHook previous = take_panic_hook();
  // Installing twice nests the chain: the second report runs first, then the first report, then
  // the hook installed before both.
  set_panic_hook([report = std::move(report), previous = std::move(previous)](const PanicInfo& info) {
    report(info);
    previous(info);
  });
  const std::terminate_handler current = std::get_terminate();
  // Without this check a second install would store on_terminate as its own earlier handler and
  // call itself.
  if (current != &on_terminate) {
    g_previous_terminate.store(current);
    std::set_terminate(&on_terminate);
  }
}

std::string thread_report_name(std::string_view kernel_name, std::string_view inherited_name,
                               bool is_main_thread) {
  if (auto own = own_thread_name(kernel_name, inherited_name)) return *own;
  return is_main_thread ? "main" : "unnamed";
}

std::string current_thread_report_name() {
  return thread_report_name(kernel_thread_name(), inherited_thread_name(), on_main_thread());
}

}  // namespace veskor
