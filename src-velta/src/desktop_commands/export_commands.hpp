#pragma once
// Choosing where an export goes and writing it there once: a path becomes
// writable only by being chosen in a save dialog of this process, and each
// choice admits one write attempt.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "desktop_commands/desktop_services.hpp"
#include "lib/outcome.hpp"
#include "lib/app_state.hpp"
#include "velta/invoke.hpp"

namespace veskor {

inline constexpr std::uint64_t kMaxExportBytes = 1024ull * 1024 * 1024;
inline constexpr const char* kSaveStateUnavailable = "the save state is unavailable";

// The folder the next save dialog starts in: the last chosen folder while it
// is still a directory, else the download folder when it is one, else none.
Outcome<std::optional<std::filesystem::path>> export_start_folder(
    ExportSaveState& state, const std::function<std::optional<std::filesystem::path>()>& download_folder);

velta::Answer pick_export_path(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                               ExportSaveState& state, const std::string& filename, DesktopServices& services);

// `limit` is the largest decoded content written (tests shrink it).
velta::Answer write_export_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                ExportSaveState& state, const std::string& path, const std::string& contents_base64,
                                std::uint64_t limit = kMaxExportBytes);

// Writes the bytes in place (an existing file is truncated and keeps its
// permissions); answers the path text.
Outcome<std::string> write_export_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace veskor
