// The file-system scope: grants of single files, held and checked by their
// resolved paths.
#include "velta/plugins/fs_scope.hpp"

#include <mutex>

namespace velta {

std::filesystem::path path_by_components(const std::filesystem::path& path) {
  std::filesystem::path out;
  bool first = true;
  for (const auto& part : path) {
    const bool skip = part.empty() || (part == "." && !first);
    first = false;
    if (!skip) out /= part;
  }
  return out;
}

// A grant and a check compare the resolved path alone (every symbolic link
// followed, no "." or ".."): a granted file's path that a swapped folder link
// now leads elsewhere is not admitted.
std::optional<std::string> FsScope::grant_file(const std::filesystem::path& path) {
  if (path.empty()) return std::string("an empty path cannot be granted");
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return std::string("the path could not be resolved");
  std::unique_lock lock(mutex_);
  granted_.insert(std::move(resolved));
  return std::nullopt;
}

bool FsScope::is_allowed(const std::filesystem::path& path) const {
  if (path.empty()) return false;
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return false;
  std::shared_lock lock(mutex_);
  return granted_.count(resolved) > 0;
}

}  // namespace velta
