#pragma once
// Writing an export to the path chosen in the save dialog, without being led
// elsewhere: a symbolic link or anything but a regular file at the path is
// refused, never followed or truncated.
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace veskor {

// Creates the file (mode 0666 before the umask, 0600 when `owner_only`) or
// truncates an existing regular file in place, which keeps its permissions
// unless `owner_only` narrows them to 0600; then writes every byte. No
// temporary file, no flush to disk. The first error.
std::error_code write_export_in_place(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                      bool owner_only);

}  // namespace veskor
