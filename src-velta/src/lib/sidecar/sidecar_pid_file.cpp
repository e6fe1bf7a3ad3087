/*
 * Manages the backend pid file and removes a backend that an earlier host left running.
 * clear_stale_backend_at reads the file, parses and range-checks the pid, and asks ps for that
 * process's command line. It spares a backend whose host of the same command name is still alive,
 * kills any other marked backend, and removes the file. record_backend_pid_at writes the new pid
 * after a spawn, and the next start reads it.
 */
#include "lib/sidecar/sidecar_pid_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

#include "lib/sidecar/backend_stop.hpp"
#include "lib/host_files.hpp"
#include "lib/sidecar/sidecar_process.hpp"
#include "lib/sidecar/sidecar_utf8.hpp"

namespace veskor {
namespace {

// The pause after SIGKILL gives the killed process time to end before the new backend is spawned.
constexpr auto kPauseAfterKill = std::chrono::milliseconds(200);

// The whole file as UTF-8 text; nullopt when it cannot be opened or read
// (a folder included) or is not valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor out of children spawned meanwhile by other threads.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[512];
  bool failed = false;
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried. Any other error ends the loop and makes the whole
    // file count as unreadable.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (failed || !is_valid_utf8(text)) return std::nullopt;
  return text;
}

void print_line(const std::string& line) {
  const std::string text = line + "\n";
  (void)std::fwrite(text.data(), 1, text.size(), stderr);
}

// Unlike read_utf8_file, a read error just ends the text early, and no UTF-8 check is made.
std::optional<std::string> read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[1024];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The parent of `pid` as /proc shows it: the number after the closing
// parenthesis of the command name and the state letter.
std::optional<pid_t> parent_of(std::uint32_t pid) {
  const auto stat = read_small_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  // The last ')' is used because the command name may itself contain parentheses.
  const auto close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  int state_end = 0;
  long parent = 0;
  // For "1234 (my app) S 567 ..." the text after ')' is " S 567", which parses to 567. %n does not
  // count toward the return value, so 1 means the parent was read. A parent of 0, or an unparsable
  // one, gives nullopt.
  if (std::sscanf(stat->c_str() + close + 1, " %*c%n %ld", &state_end, &parent) != 1 || parent <= 0)
    return std::nullopt;
  return static_cast<pid_t>(parent);
}

}  // namespace

std::optional<pid_t> backend_host_alive(std::uint32_t backend_pid) {
  const auto parent = parent_of(backend_pid);
  // A parent of 1 means the backend was orphaned. The parent being this process means the backend
  // is this host's own. Neither case counts as another live host.
  if (!parent || *parent == 1 || *parent == ::getpid()) return std::nullopt;
  const auto own_name = read_small_file("/proc/self/comm");
  const auto parent_name = read_small_file("/proc/" + std::to_string(*parent) + "/comm");
  // The comm texts are compared whole, trailing newline included. An unreadable comm counts as no
  // host.
  if (!own_name || !parent_name || *own_name != *parent_name) return std::nullopt;
  return parent;
}

std::optional<std::uint32_t> parse_pid_file_text(std::string_view text) {
  std::string_view digits = trim_unicode_whitespace(text);
  // Only one leading plus is accepted. A minus sign, inner spaces or a second plus fail the digit
  // check below.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  // from_chars reports overflow for values above the uint32 range. For example "4294967296" gives
  // nullopt, while " +42\n" gives 42.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool names_single_process(std::uint32_t pid) {
  // A pid that does not fit in pid_t would turn negative after the cast to pid_t used by kill.
  return pid != 0 && pid <= static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max());
}

bool command_line_marks_backend(std::string_view command_line) {
  for (std::string_view marker : kStaleBackendMarkers) {
    if (command_line.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

void clear_stale_backend() { clear_stale_backend_at(backend_pid_path()); }

void clear_stale_backend_at(const std::filesystem::path& pid_file) {
  // An unreadable or non-UTF-8 file is left in place, untouched.
  const std::optional<std::string> text = read_utf8_file(pid_file);
  if (!text) return;

  const std::optional<std::uint32_t> pid = parse_pid_file_text(*text);
  // When the text is not a valid single-process pid, nothing is killed, but the file is still
  // removed below.
  if (pid && names_single_process(*pid)) {
    const std::string number = std::to_string(*pid);
    // ps prints only the command line, with no header, because of "command=". If ps cannot run,
    // the process counts as no backend.
    const std::optional<std::string> command = run_and_capture_stdout("ps", {"-p", number, "-o", "command="});
    const bool backend = command && command_line_marks_backend(lossy_utf8_text(*command));
    if (backend) {
      // Another instance of this program still runs this backend: the pid
      // file is its own, and its backend is not stale.
      if (const auto host = backend_host_alive(*pid)) {
        print_line("[velta] Backend PID " + number + " belongs to the running host PID " + std::to_string(*host) +
                   " — not killing");
        return;
      }
    }
    if (backend) {
      print_line("[velta] Killing stale backend PID " + number);
      (void)::kill(static_cast<pid_t>(*pid), SIGKILL);
      // The pause follows only a kill; the other paths return without delay.
      std::this_thread::sleep_for(kPauseAfterKill);
    } else {
      print_line("[velta] Stale PID " + number + " is not a veskor backend — not killing");
    }
  }
  std::error_code ignored;
  // Removing the file is best effort; a failure to remove it is ignored.
  std::filesystem::remove(pid_file, ignored);
}

void record_backend_pid(std::uint32_t pid) { record_backend_pid_at(backend_pid_path(), pid); }

void record_backend_pid_at(const std::filesystem::path& pid_file, std::uint32_t pid) {
  // The directory is created first so that the first write into a fresh data directory succeeds;
  // an error there is ignored.
  if (pid_file.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(pid_file.parent_path(), ignored);
  }
  const std::string number = std::to_string(pid);
  // The file is written with mode 0600, so only the owner can read or replace the pid.
  if (write_whole_file(pid_file, number, 0600)) return;
  print_line("[velta] Wrote PID " + number + " to " + pid_file.string());
}

}  // namespace veskor
