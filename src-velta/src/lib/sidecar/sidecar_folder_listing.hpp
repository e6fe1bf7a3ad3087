// Describing the backend's folder when its executable is missing.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace veskor {

// The names of the folder's entries in the order the system lists them,
// without "." and "..", each made valid UTF-8 (ill-formed bytes become
// U+FFFD); unreadable entries are skipped. The error of opening the folder.
std::variant<std::vector<std::string>, std::error_code> list_directory_names(const std::filesystem::path& dir);

// ["a", "b"]: each name quoted; quote and backslash escaped; tab, carriage
// return, line feed and NUL as \t \r \n \0; other unprintable characters as
// \u{hex}. An empty list is "[]".
std::string render_name_list(const std::vector<std::string>& names);

}  // namespace veskor
