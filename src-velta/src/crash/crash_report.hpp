// Local crash reports: their JSON form, the two report kinds the host makes
// (a host panic and an unexpected backend exit), and the report store in the
// `crash-reports` folder of the data directory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veskor {

// Reports kept in the folder before a new one is added.
inline constexpr std::size_t kKeptCrashReports = 24;

// The process-wide application version for crash reports. The first set
// wins (later calls answer false); until then reports carry "unknown".
bool set_crash_app_version(std::string version);
std::string crash_app_version();

// The first `n` Unicode scalar values of UTF-8 text.
std::string truncate_chars(std::string_view text, std::size_t n);

// Shortens a source path to the part from the last "src-velta" or "src"
// component on (else the last two components), at most 256 characters.
std::string sanitize_panic_path(std::string_view path);

struct CrashReport {
  std::string app_version;
  std::uint64_t created_at = 0;  // whole UNIX seconds, a multiple of 60
  std::string error_code;
  nlohmann::json frames = nlohmann::json::array();
  nlohmann::json context = nlohmann::json::object();
};

// How a child process ended, as its wait status tells it.
struct ProcessExit {
  std::optional<int> code;    // exit code of a normal exit
  std::optional<int> signal;  // the signal that ended it
  bool core_dumped = false;
  int wait_status = 0;
};

ProcessExit process_exit_from_wait_status(int wait_status);

// "exit status: 3", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
std::string exit_status_text(const ProcessExit& exit);

// Whole seconds from `start` to `now`; 0 when `now` is earlier.
std::uint64_t uptime_secs(std::chrono::steady_clock::time_point start,
                          std::chrono::steady_clock::time_point now);

CrashReport host_panic_report(std::string_view app_version, std::string_view file,
                              std::uint32_t line, std::string_view thread,
                              std::uint64_t now_secs);

CrashReport backend_died_report(std::string_view app_version, const ProcessExit& exit,
                                std::uint64_t uptime_secs, std::uint64_t now_secs);

// The report as its JSON object, with the constant members added.
nlohmann::json crash_report_json(const CrashReport& report);

// The text of a report file: compact {"attempts":0,"report":{...}}. Throws
// nlohmann::json::exception when a text is not valid UTF-8.
std::string crash_report_file_text(const CrashReport& report);

// Stores the report in the data directory when crash reporting is allowed
// (opt-in marker present, not switched off by the environment). Silent:
// every failure just leaves no report.
void write_crash_report(const CrashReport& report);

// write_crash_report for an explicit data directory and time.
void write_crash_report_in(const std::filesystem::path& data_dir, const CrashReport& report,
                           std::uint64_t now_secs);

}  // namespace veskor
