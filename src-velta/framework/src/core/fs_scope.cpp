// The file-system scope: exact-path grants, each also under its canonical form.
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

std::optional<std::string> FsScope::grant_file(const std::filesystem::path& path) {
  if (path.empty()) return std::string("an empty path cannot be granted");
  std::filesystem::path exact = path_by_components(path);
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  std::unique_lock lock(mutex_);
  granted_.insert(std::move(exact));
  if (!ec) granted_.insert(std::move(canonical));
  return std::nullopt;
}

bool FsScope::is_allowed(const std::filesystem::path& path) const {
  if (path.empty()) return false;
  std::filesystem::path exact = path_by_components(path);
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  std::shared_lock lock(mutex_);
  if (granted_.count(exact)) return true;
  return !ec && granted_.count(canonical) > 0;
}

}  // namespace velta
