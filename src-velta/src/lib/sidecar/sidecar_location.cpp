/*
 * Finds the backend executable. backend_candidates builds up to three paths from the resource
 * folder, the APPDIR variable and this process's own executable. choose_backend_executable picks
 * the first one that stat can read, falling back to the first candidate and then to the bare name.
 * locate_backend_executable feeds the first function with this process's values.
 */
#include "lib/sidecar/sidecar_location.hpp"

#include <sys/stat.h>

#include "lib/host_files.hpp"

namespace veskor {
namespace {

std::optional<std::filesystem::path> current_executable() {
  std::error_code ec;
  // /proc/self/exe is a link to the running executable; when it cannot be read that candidate is
  // simply left out.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

bool metadata_readable(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::vector<std::filesystem::path> backend_candidates(const std::optional<std::filesystem::path>& resource_dir,
                                                      const std::optional<std::string>& appdir,
                                                      const std::optional<std::filesystem::path>& current_exe) {
  const std::filesystem::path name{std::string(kBackendExecutableName)};
  std::vector<std::filesystem::path> candidates;
  if (resource_dir) candidates.push_back(*resource_dir / "backend" / name);
  // An empty APPDIR gives a relative candidate, as the value says.
  if (appdir) candidates.push_back(std::filesystem::path(*appdir) / "usr/lib/Veskor/backend" / name);
  // A bare file name has no parent, so no candidate is built from it.
  if (current_exe && current_exe->has_parent_path()) {
    candidates.push_back(current_exe->parent_path() / "../lib/Veskor/backend" / name);
  }
  return candidates;
}

std::filesystem::path choose_backend_executable(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    // stat follows links, so a dangling link is skipped. The file does not have to be executable
    // to be chosen.
    if (metadata_readable(candidate)) return candidate;
  }
  // For example, with no file present at any candidate the resource-folder path is returned, so
  // the missing-file log names the most expected place.
  if (!candidates.empty()) return candidates.front();
  // Only reached with no candidates at all. Because the name has no slash, spawn_child then
  // searches PATH.
  return std::filesystem::path(std::string(kBackendExecutableName));
}

std::filesystem::path locate_backend_executable(const velta::AppHandle& app) {
  return choose_backend_executable(backend_candidates(app.resource_dir(), env_utf8("APPDIR"), current_executable()));
}

}  // namespace veskor
