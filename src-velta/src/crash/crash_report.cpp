/*
 * Builds local crash reports and stores them as JSON files. host_panic_report and
 * backend_died_report fill a CrashReport from a common skeleton, capping text at fixed character
 * limits. crash_report_file_text wraps the report JSON in a file envelope, and
 * write_crash_report_in checks the opt-in marker, prunes old reports and writes the new one
 * through a temporary file. The application version is one process-wide value, set once through an
 * atomic pointer. Helpers turn a wait status into a ProcessExit and readable text.
 */
#include "crash/crash_report.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/host_files.hpp"
#include "lib/uuid.hpp"

namespace veskor {
namespace {

// These limits count Unicode scalar values through truncate_chars, not bytes.
constexpr std::size_t kMaxVersionChars = 32;
constexpr std::size_t kMaxThreadChars = 64;
constexpr std::size_t kMaxPathChars = 256;

// Set at most once and never freed, so a pointer read here stays valid in any thread, including
// during a panic.
std::atomic<const std::string*> g_app_version{nullptr};

nlohmann::json optional_int(const std::optional<int>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Names for exit_status_text; nullptr for a signal not listed, whose name is then left out.
const char* signal_name(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGKILL: return "SIGKILL";
    case SIGUSR1: return "SIGUSR1";
    case SIGSEGV: return "SIGSEGV";
    case SIGUSR2: return "SIGUSR2";
    case SIGPIPE: return "SIGPIPE";
    case SIGALRM: return "SIGALRM";
    case SIGTERM: return "SIGTERM";
    case SIGSTKFLT: return "SIGSTKFLT";
    case SIGCHLD: return "SIGCHLD";
    case SIGCONT: return "SIGCONT";
    case SIGSTOP: return "SIGSTOP";
    case SIGTSTP: return "SIGTSTP";
    case SIGTTIN: return "SIGTTIN";
    case SIGTTOU: return "SIGTTOU";
    case SIGURG: return "SIGURG";
    case SIGXCPU: return "SIGXCPU";
    case SIGXFSZ: return "SIGXFSZ";
    case SIGVTALRM: return "SIGVTALRM";
    case SIGPROF: return "SIGPROF";
    case SIGWINCH: return "SIGWINCH";
    case SIGIO: return "SIGIO";
    case SIGPWR: return "SIGPWR";
    case SIGSYS: return "SIGSYS";
    default: return nullptr;
  }
}

CrashReport report_skeleton(std::string_view app_version, std::string error_code,
                            std::uint64_t now_secs) {
  CrashReport report;
  report.app_version = truncate_chars(app_version, kMaxVersionChars);
  // Rounded down to the minute: 125 seconds gives 120.
  report.created_at = now_secs - now_secs % 60;
  report.error_code = std::move(error_code);
  return report;
}

// A report file has the extension "json": the part after the last dot of a
// name that does not consist of a leading dot alone.
bool is_report_file_name(const std::string& name) {
  // a.json is a report file name, while .json and a.json.tmp are not, so temporary files are never
  // counted or pruned.
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 &&
         name.compare(dot + 1, std::string::npos, "json") == 0;
}

bool reporting_switched_off() {
  const char* surface = std::getenv("VESKOR_CRASH_REPORTING_SURFACE");
  // Only the exact value 0 turns reporting off; any other value, or none, leaves it on.
  return surface != nullptr && std::strcmp(surface, "0") == 0;
}

// Deletes the reports with the smallest names until at most kKeptCrashReports
// remain. False when the folder cannot be listed.
bool prune_reports(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  std::vector<std::string> reports;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;  // an unreadable entry ends the listing with what was read
    // Only regular files are reports: a folder or a link named *.json is
    // neither counted nor deleted.
    std::error_code type_ec;
    if (!it->is_symlink(type_ec) && it->is_regular_file(type_ec) && is_report_file_name(it->path().filename().string()))
      reports.push_back(it->path().string());
  }
  // Names begin with zero-padded seconds and share one folder, so sorting by path puts the oldest
  // reports first, and those are the ones unlinked.
  std::sort(reports.begin(), reports.end());
  const std::size_t excess =
      reports.size() > kKeptCrashReports ? reports.size() - kKeptCrashReports : 0;
  for (std::size_t i = 0; i < excess; ++i) ::unlink(reports[i].c_str());
  return true;
}

}  // namespace

bool set_crash_app_version(std::string version) {
  auto* stored = new std::string(std::move(version));
  const std::string* expected = nullptr;
  // Only the first caller's string is installed; a later caller deletes its own copy and gets
  // false.
  if (g_app_version.compare_exchange_strong(expected, stored, std::memory_order_acq_rel)) {
    return true;  // kept for the life of the process
  }
  delete stored;
  return false;
}

std::string crash_app_version() {
  const std::string* version = g_app_version.load(std::memory_order_acquire);
  return version != nullptr ? *version : std::string("unknown");
}

std::string truncate_chars(std::string_view text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte starts a character unless it is a continuation byte 10xxxxxx. For n = 2 on a, a
    // two-byte character, b: the starts are bytes 0, 1 and 3, the count is already 2 at byte 3, so
    // the first three bytes are returned.
    const bool starts_char = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_char && chars++ == n) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

std::string sanitize_panic_path(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  // A drive prefix such as C: is dropped; only position 1 is checked.
  if (text.size() > 1 && text[1] == ':') text.erase(0, 2);

  std::vector<std::string_view> parts;
  std::string_view rest(text);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // Empty parts from repeated slashes and . parts are dropped; .. is kept as text.
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (parts.empty()) return "<unknown>";

  // The search runs from the end, so the last match wins: x/src-velta/src/main.cpp gives
  // src/main.cpp; with neither name, a/b/c.cpp gives b/c.cpp.
  std::size_t first = parts.size() >= 2 ? parts.size() - 2 : 0;
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (parts[i] == "src-velta" || parts[i] == "src") {
      first = i;
      break;
    }
  }
  std::string joined;
  for (std::size_t i = first; i < parts.size(); ++i) {
    if (i != first) joined.push_back('/');
    joined.append(parts[i]);
  }
  return truncate_chars(joined, kMaxPathChars);
}

ProcessExit process_exit_from_wait_status(int wait_status) {
  ProcessExit exit;
  exit.wait_status = wait_status;
  // A stopped or continued status matches neither branch and leaves both code and signal empty, so
  // exit_status_text prints it raw.
  if (WIFEXITED(wait_status)) {
    exit.code = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    exit.signal = WTERMSIG(wait_status);
    exit.core_dumped = WCOREDUMP(wait_status);
  }
  return exit;
}

std::string exit_status_text(const ProcessExit& exit) {
  if (exit.code) return "exit status: " + std::to_string(*exit.code);
  if (exit.signal) {
    std::string text = "signal: " + std::to_string(*exit.signal);
    if (const char* name = signal_name(*exit.signal)) text.append(" (").append(name).append(")");
    if (exit.core_dumped) text.append(" (core dumped)");
    return text;
  }
  // The status is shown in decimal and hex.
  char raw[64];
  std::snprintf(raw, sizeof raw, "unrecognised wait status: %d %#x", exit.wait_status,
                static_cast<unsigned>(exit.wait_status));
  return raw;
}

std::uint64_t uptime_secs(std::chrono::steady_clock::time_point start,
                          std::chrono::steady_clock::time_point now) {
  if (now < start) return 0;
  // duration_cast truncates, so 1.9 seconds counts as 1.
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(now - start).count());
}

CrashReport host_panic_report(std::string_view app_version, std::string_view file,
                              std::uint32_t line, std::string_view thread,
                              std::uint64_t now_secs) {
  CrashReport report = report_skeleton(app_version, "host_panic", now_secs);
  nlohmann::json frame = nlohmann::json::object();
  frame["file"] = sanitize_panic_path(file);
  // A panic report carries one frame, named panic, holding the sanitised file and the line.
  frame["function"] = "panic";
  frame["line"] = line;
  report.frames.push_back(std::move(frame));
  report.context["thread"] = truncate_chars(thread, kMaxThreadChars);
  return report;
}

CrashReport backend_died_report(std::string_view app_version, const ProcessExit& exit,
                                std::uint64_t uptime, std::uint64_t now_secs) {
  CrashReport report = report_skeleton(app_version, "host_sidecar_died", now_secs);
  // A normal exit gives a code and a null signal; a killed child gives the reverse.
  report.context["exit_code"] = optional_int(exit.code);
  report.context["signal"] = optional_int(exit.signal);
  report.context["uptime_secs"] = uptime;
  return report;
}

nlohmann::json crash_report_json(const CrashReport& report) {
  nlohmann::json json = nlohmann::json::object();
  json["app_version"] = report.app_version;
  // arch, os, schema and source are the same for every report.
  json["arch"] = "x86_64";
  json["context"] = report.context;
  json["created_at"] = report.created_at;
  json["error_code"] = report.error_code;
  json["frames"] = report.frames;
  json["os"] = "linux";
  json["schema"] = "veskor-crash-report/2";
  json["source"] = "host";
  return json;
}

std::string crash_report_file_text(const CrashReport& report) {
  nlohmann::json file = nlohmann::json::object();
  file["attempts"] = 0;
  file["report"] = crash_report_json(report);
  // Text that is not valid UTF-8 is replaced, never thrown: this runs inside
  // the panic and terminate paths.
  return file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void write_crash_report(const CrashReport& report) {
  write_crash_report_in(host_data_dir(), report, unix_now_secs());
}

void write_crash_report_in(const std::filesystem::path& data_dir, const CrashReport& report,
                           std::uint64_t now_secs) {
  try {
    // The environment switch is checked before the file system is touched.
    if (reporting_switched_off()) return;
    const std::filesystem::path folder = data_dir / "crash-reports";
    std::error_code ec;
    // The folder belongs to the backend; a link in its place could send our
    // files elsewhere.
    if (std::filesystem::is_symlink(folder, ec) || !std::filesystem::is_directory(folder, ec)) return;
    // The .enabled file in the folder is the opt-in marker; without it nothing is written.
    if (!std::filesystem::is_regular_file(folder / ".enabled", ec)) return;

    // Pruning first leaves at most kKeptCrashReports old reports, so the folder holds at most one
    // more after this write.
    if (!prune_reports(folder)) return;

    std::string text;
    try {
      text = crash_report_file_text(report);
    } catch (const nlohmann::json::exception&) {
      return;
    }

    char name[64];
    // now_secs 1234 gives 0000001234-host-, then eight characters of a random UUID and .json; the
    // padding keeps name order equal to time order, and the random part keeps two reports of one
    // second apart.
    std::snprintf(name, sizeof name, "%010llu-host-%s.json",
                  static_cast<unsigned long long>(now_secs), random_uuid_v4().substr(0, 8).c_str());
    const std::filesystem::path final_path = folder / name;
    std::filesystem::path temp_path = final_path;
    // The .tmp name is not a report file name, so a partly written file is never pruned as a
    // report.
    temp_path += ".tmp";
    // The file gets its final .json name only when write_whole_file returns a false value.
    if (write_whole_file(temp_path, text)) return;
    (void)rename_path(temp_path, final_path);
  } catch (...) {
    // A report is never worth a failure of its caller.
  }
}

}  // namespace veskor
