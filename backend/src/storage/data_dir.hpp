#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::storage {

// The value of an environment variable when it is set and valid UTF-8.
std::optional<std::string> env_utf8(const char* name);

// The data directory, resolved the way the host resolves it: VESKOR_DATA_DIR
// trimmed of white space (a relative value is taken below `current_dir`), and
// when that is unset or blank, ".veskor" in HOME (else USERPROFILE, else ".").
std::filesystem::path data_dir_from(const std::optional<std::string>& data_dir_var,
                                    const std::optional<std::string>& home,
                                    const std::optional<std::string>& userprofile,
                                    const std::filesystem::path& current_dir);

// data_dir_from() with this process's environment and working directory.
std::filesystem::path resolve_data_dir();

// Creates the data directory with its parents when it is missing; a folder
// this call creates is accessible by its owner only. Throws on failure.
void ensure_data_dir(const std::filesystem::path& dir);

}  // namespace veskor::backend::storage
