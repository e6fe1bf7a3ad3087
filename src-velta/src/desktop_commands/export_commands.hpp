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
#include <string_view>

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

// `owner_only` (the page's `ownerOnly`) makes the file readable by its owner
// only; `limit` is the largest decoded content written (tests shrink it).
// The base64 text is read in place.
velta::Answer write_export_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                ExportSaveState& state, const std::string& path, std::string_view contents_base64,
                                bool owner_only = false, std::uint64_t limit = kMaxExportBytes);

// A path chosen in a save dialog as ExportSaveState keeps it: by its
// components, with the identity its folder has now.
ExportChoices::value_type export_choice(const std::filesystem::path& chosen);

// Writes the bytes to the path (see replace_export_file), in the folder that
// had the identity `chosen_folder` when the path was chosen; answers the
// path text.
Outcome<std::string> write_export_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                        const std::optional<velta::FileIdentity>& chosen_folder,
                                        bool owner_only = false);

}  // namespace veskor
