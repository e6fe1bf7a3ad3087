// The file-system scope: grants of single files, held and checked by their
// resolved paths.
#include "velta/plugins/fs_scope.hpp"

#include <sys/stat.h>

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

namespace {

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

// A grant and a check compare the resolved path (every symbolic link
// followed, no "." or "..") and the file it names: a granted file's path that
// a swapped folder link now leads elsewhere, or that now names another file,
// is not admitted.
std::optional<std::string> FsScope::grant_file(const std::filesystem::path& path) {
  if (path.empty()) return std::string("an empty path cannot be granted");
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return std::string("the path could not be resolved");
  const auto identity = identity_of(resolved);
  if (!identity) return std::string("the path could not be resolved");
  std::unique_lock lock(mutex_);
  granted_.insert_or_assign(std::move(resolved), *identity);
  return std::nullopt;
}

std::optional<FileIdentity> FsScope::granted_identity(const std::filesystem::path& path) const {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  std::shared_lock lock(mutex_);
  auto it = granted_.find(resolved);
  if (it == granted_.end()) return std::nullopt;
  return it->second;
}

bool FsScope::is_allowed(const std::filesystem::path& path) const {
  const auto granted = granted_identity(path);
  if (!granted) return false;
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(path, ec);
  return !ec && identity_of(resolved) == granted;
}

}  // namespace velta
