#pragma once

// Fetches one model file: streamed into a hidden file beside its place,
// checked for its size and SHA-256, then moved into place in one step. A
// failed, cut or cancelled download leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "models/model_manifest.hpp"

namespace veskor::backend::models {

// Told the bytes so far and the expected total; answering false cancels.
using FetchProgress = std::function<bool(std::uint64_t downloaded, std::uint64_t total)>;

// Nothing on success; otherwise the reason, for the person reading it.
std::optional<std::string> fetch_model(const ModelEntry& model, const std::filesystem::path& dir,
                                       const FetchProgress& progress);

}  // namespace veskor::backend::models
