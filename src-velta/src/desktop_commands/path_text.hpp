#pragma once
// Paths as the page sees them: the path's bytes read as UTF-8, each ill-formed
// sequence replaced by U+FFFD.
#include <filesystem>
#include <string>
#include <string_view>

namespace veskor {

// Replaces every maximal ill-formed subsequence by one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

inline std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace veskor
