// Where the installed backend executable is: next to the application's
// resources, inside a portable build, or in the installed layout.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velta/app.hpp"

namespace veskor {

inline constexpr std::string_view kBackendExecutableName = "veskor-backend";

// The candidates in order: {resource dir}/backend/veskor-backend,
// {APPDIR}/usr/lib/Veskor/backend/veskor-backend and
// {executable dir}/../lib/Veskor/backend/veskor-backend, each only when its
// base is known.
std::vector<std::filesystem::path> backend_candidates(const std::optional<std::filesystem::path>& resource_dir,
                                                      const std::optional<std::string>& appdir,
                                                      const std::optional<std::filesystem::path>& current_exe);

// The first candidate whose metadata can be read (links followed), else the
// first candidate, else the bare name (found through PATH when started).
std::filesystem::path choose_backend_executable(const std::vector<std::filesystem::path>& candidates);

// The choice for this process. Never fails.
std::filesystem::path locate_backend_executable(const velta::AppHandle& app);

}  // namespace veskor
