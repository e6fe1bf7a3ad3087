#pragma once
// A location a dialog answered, as a local path: a path is used unchanged, a
// URL only when it is a file URL that names no host or the local host.
#include <filesystem>
#include <optional>

#include "velta/plugins/dialog_plugin.hpp"

namespace veskor {

std::optional<std::filesystem::path> local_path(const velta::DialogPath& entry);

}  // namespace veskor
