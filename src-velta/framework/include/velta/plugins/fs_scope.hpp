#pragma once
// The file-system scope: the process-wide set of files a page may have read,
// held in memory for the life of the process. A grant admits exactly one file
// (never what lies below or beside it) by its resolved path: a path is
// admitted when it resolves, now, to a granted file. Thread-safe.
#include <filesystem>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>

#include "velta/app.hpp"

namespace velta {

// `path` compared by its components: repeated separators, "." components
// after the first and a trailing separator make no difference.
std::filesystem::path path_by_components(const std::filesystem::path& path);

class FsScope {
 public:
  // Grants one existing file by its resolved path. Answers the error text
  // when the path cannot be granted (empty, or it resolves to nothing).
  std::optional<std::string> grant_file(const std::filesystem::path& path);
  // True when `path` resolves to a granted file.
  bool is_allowed(const std::filesystem::path& path) const;

 private:
  mutable std::shared_mutex mutex_;
  std::set<std::filesystem::path> granted_;
};

// The "fs" plug-in, owner of the application's scope.
class FsPlugin : public Plugin {
 public:
  std::string name() const override { return "fs"; }
  FsScope& scope() { return scope_; }

 private:
  FsScope scope_;
};

}  // namespace velta
