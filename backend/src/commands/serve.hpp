#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli.hpp"

namespace veskor::backend {

// Environment variables this service reads.
inline constexpr const char* kEnvApiToken = "VESKOR_API_TOKEN";
inline constexpr const char* kEnvLaunchId = "VESKOR_NATIVE_LAUNCH_ID";
inline constexpr const char* kEnvWebRoot = "VESKOR_WEB_ROOT";

// --web-root wins over VESKOR_WEB_ROOT, which wins over the built-in default.
std::filesystem::path choose_web_root(const std::optional<std::string>& option,
                                      const char* environment_value);

// Runs `serve` until it is stopped; answers the process exit code.
int run_serve(const ServeCommand& command);

}  // namespace veskor::backend
