// Host panics: unrecoverable stops that run a replaceable chain of panic
// hooks and then abort the process. A report hook (crash reporting's) goes in
// front of the hook that was installed before it, and an uncaught C++
// exception on any thread goes through the same chain.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace veskor {

struct PanicLocation {
  std::string file;
  std::uint32_t line = 0;
};

struct PanicInfo {
  std::string message;
  std::optional<PanicLocation> location;  // unknown for an uncaught exception
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Runs the installed panic hook with the message and the caller's location,
// then aborts. A panic inside a panic hook aborts at once.
[[noreturn]] void host_panic(std::string_view message,
                             std::source_location location = std::source_location::current());

// Replaces the installed hook.
void set_panic_hook(PanicHook hook);

// Takes the installed hook out, leaving the default hook in its place. The
// default hook prints "thread '{name}' panicked at {file}:{line}:\n{message}"
// to standard error.
PanicHook take_panic_hook();

// Takes the installed hook and installs one that runs `report` and then the
// taken hook. Also routes std::terminate (an uncaught exception on any
// thread) through the hook chain before the earlier terminate handler.
// `report` must not throw.
void install_panic_report(PanicHook report);

// The name a report gives the calling thread: its own name, else "main" for
// the main thread and "unnamed" for any other.
std::string current_thread_report_name();

// The naming rule itself. `kernel_name` is the thread's name as the kernel
// holds it; `inherited_name` is the name every thread bears until it is given
// one of its own (the process name).
std::string thread_report_name(std::string_view kernel_name, std::string_view inherited_name,
                               bool is_main_thread);

}  // namespace veskor
