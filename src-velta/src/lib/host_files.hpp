// Where the host keeps its files, the host log, and small file and clock
// helpers shared by the host's subsystems.
#pragma once

#include <chrono>
#include <cstdint>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace veskor {

// Largest log file that is still appended to; a bigger one is rotated first.
inline constexpr std::uintmax_t kLogRotateBytes = 2 * 1024 * 1024;

inline constexpr std::string_view kHostLogFileName = "velta-host.log";

// The data directory of this process: resolved on the first call (from any
// thread; concurrent first callers wait for that one resolution) and never
// re-read afterwards. Creates nothing.
const std::filesystem::path& host_data_dir();

// Computes the data directory from the environment and the current directory.
// Never fails; may give a relative path.
std::filesystem::path resolve_host_data_dir();

// The resolution rule itself, for given inputs. An environment value is
// nullopt when it is absent or not valid UTF-8.
std::filesystem::path data_dir_from(const std::optional<std::string>& data_dir_var,
                                    const std::optional<std::string>& home,
                                    const std::optional<std::string>& userprofile,
                                    const std::filesystem::path& current_dir);

// The value of an environment variable, or nullopt when it is absent or not
// valid UTF-8.
std::optional<std::string> env_utf8(const char* name);

// Removes Unicode white space from both ends of valid UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

// Prints "[velta] {message}" to standard error and appends the message as
// one line to the host log. Never fails.
void host_log(std::string_view message);

// Appends the message and a line feed to `file_name` in the logs folder of
// the data directory, rotating a file over kLogRotateBytes to "{name}.1"
// first. Never fails: every file-system error only loses the line.
void append_log_line(std::string_view file_name, std::string_view message);

// append_log_line for an explicit data directory.
void append_log_line_in(const std::filesystem::path& data_dir, std::string_view file_name,
                        std::string_view message);

// One rename of `from` to `to`, replacing an existing file at `to`.
std::error_code rename_path(const std::filesystem::path& from, std::filesystem::path to);

// Creates or truncates the file (a new file gets `new_mode` before the umask;
// an existing one keeps its mode) and writes all bytes. No temporary file, no
// flush to disk. Answers the first error.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                                 mode_t new_mode = 0666);
std::error_code write_whole_file(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes);

// Whole seconds since 1970-01-01 00:00:00 UTC on the wall clock; 0 before.
std::uint64_t unix_now_secs();
std::uint64_t unix_secs_at(std::chrono::system_clock::time_point when);

}  // namespace veskor
