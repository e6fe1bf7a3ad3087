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

// Where a panic was raised: std::source_location where the standard library
// has it, and the same from the compiler's builtins where it does not (clang
// before 15 over libstdc++, as in the sanitizer build).
#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation here;
    here.file_ = file;
    here.line_ = line;
    return here;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }

 private:
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
};
#endif

// Runs the installed panic hook with the message and the caller's location,
// then aborts. A panic inside a panic hook aborts at once.
[[noreturn]] void host_panic(std::string_view message,
                             SourceLocation location = SourceLocation::current());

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
