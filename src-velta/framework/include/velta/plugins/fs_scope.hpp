#pragma once
// The file-system scope: the process-wide set of files a page may have read,
// held in memory for the life of the process. A grant admits exactly one file
// (never what lies below or beside it) by its resolved path and its identity
// (device and inode) at the time of the grant: a path is admitted when it
// resolves, now, to a granted path that still names that same file. A
// granted path later replaced by another file (a hard link to a file
// elsewhere, say) is not admitted. Thread-safe.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>

#include "velta/app.hpp"

namespace velta {

// `path` compared by its components: repeated separators, "." components
// after the first and a trailing separator make no difference.
std::filesystem::path path_by_components(const std::filesystem::path& path);

// Which file a path named: its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class FsScope {
 public:
  // Grants one existing file by its resolved path. Answers the error text
  // when the path cannot be granted (empty, or it resolves to nothing).
  std::optional<std::string> grant_file(const std::filesystem::path& path);
  // True when `path` resolves to a granted path that still names the granted file.
  bool is_allowed(const std::filesystem::path& path) const;
  // The identity recorded for the granted file `path` resolves to; none when
  // it resolves to no granted path. A reader compares it with the file it
  // opened.
  std::optional<FileIdentity> granted_identity(const std::filesystem::path& path) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::filesystem::path, FileIdentity> granted_;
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
