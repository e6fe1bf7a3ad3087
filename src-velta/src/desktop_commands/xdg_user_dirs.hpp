#pragma once
// The user's download folder from the XDG user-directories configuration:
// `user-dirs.dirs` in $XDG_CONFIG_HOME when that is an absolute path, else in
// ~/.config.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veskor {

// The folder that the configuration text names under XDG_{key}_DIR, read the
// way the shell reads the file: a double-quoted value that starts with
// "$HOME/" or "/", backslash escapes, the last assignment winning. None when
// the key is missing, malformed, or names the home folder itself.
std::optional<std::filesystem::path> user_dir_from_config(std::string_view config, std::string_view key,
                                                          const std::filesystem::path& home);

// Where the configuration file lives, from XDG_CONFIG_HOME and the home folder.
std::optional<std::filesystem::path> user_dirs_file(const std::optional<std::string>& xdg_config_home,
                                                    const std::optional<std::filesystem::path>& home);

// The download folder of this user, read afresh; none when not configured.
std::optional<std::filesystem::path> user_download_folder();

}  // namespace veskor
