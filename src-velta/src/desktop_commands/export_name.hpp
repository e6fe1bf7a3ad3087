#pragma once
// The file name a save dialog proposes for an export.
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/outcome.hpp"

namespace veskor {

inline constexpr std::size_t kMaxExportNameBytes = 200;
inline constexpr int kMaxExportNameSuffix = 9999;
inline constexpr const char* kExportNameUnusable = "the artifact name is not usable";

// The page's file name made safe: its last component, trimmed, without
// leading dots, 1 to 200 bytes, control characters and <>:"|?* replaced by "_".
Outcome<std::string> sanitize_export_name(std::string_view filename);

// `name`, or "stem (n).ext" with the lowest n from 1 to 9999 under which
// nothing exists in `folder`; `name` itself when every candidate is taken.
std::string unique_export_name(const std::filesystem::path& folder, const std::string& name);

}  // namespace veskor
