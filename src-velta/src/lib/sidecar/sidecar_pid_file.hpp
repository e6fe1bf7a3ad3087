// The backend pid file and the clean-up of a backend that an earlier host
// process left running.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <string_view>

namespace veskor {

// Either text anywhere in a process's command line marks it as a backend.
inline constexpr std::array<std::string_view, 2> kStaleBackendMarkers = {"veskor-backend", "veskor serve"};

// The pid file's number: Unicode white space trimmed, an optional single "+"
// and one or more ASCII digits, at most 4294967295.
std::optional<std::uint32_t> parse_pid_file_text(std::string_view text);

// Only 1 to 2147483647 name one process; 0 and anything above would signal
// a whole process group.
bool names_single_process(std::uint32_t pid);

bool command_line_marks_backend(std::string_view command_line);

// The pid of the host that runs backend `backend_pid`, when that is another
// live process of this program (its parent, neither init nor this process,
// with this process's command name); none when the backend has no such host.
std::optional<pid_t> backend_host_alive(std::uint32_t backend_pid);

// Reads `backend.pid`; when it names a process whose command line (as "ps"
// shows it) marks a backend, kills that process and pauses 200 ms; removes
// the file whenever it could be read. A backend whose host still runs is
// neither killed nor is its file removed. Prints its lines to standard error
// only. Never fails.
void clear_stale_backend();
void clear_stale_backend_at(const std::filesystem::path& pid_file);

// Writes the pid in decimal to `backend.pid` (creating the data directory if
// needed) and prints "[velta] Wrote PID {} to {}"; best effort.
void record_backend_pid(std::uint32_t pid);
void record_backend_pid_at(const std::filesystem::path& pid_file, std::uint32_t pid);

}  // namespace veskor
