#pragma once
// Writing an export into the folder chosen in the save dialog, without being
// led elsewhere: the folder must still be the directory the user chose, the
// name in it must be nothing but a regular file with a single link (or
// free), and the content goes to a new temporary file in that folder that is
// then renamed over the name. No link, other file or special file at the
// path is ever followed, truncated or written through.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "velta/plugins/fs_scope.hpp"

namespace veskor {

// The device and inode of the directory `folder` leads to (links followed);
// none when it leads to no directory.
std::optional<velta::FileIdentity> directory_identity(const std::filesystem::path& folder);

// An open folder handle (O_PATH), closed with the object.
class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  FolderHandle& operator=(FolderHandle&&) = delete;
  ~FolderHandle();
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Opens `folder` as a handle when it is still the directory `chosen` names;
// none when it is gone, no directory, or another directory by now (moved
// away and replaced, or a link to elsewhere put in its place).
std::optional<FolderHandle> open_chosen_folder(const std::filesystem::path& folder,
                                               const velta::FileIdentity& chosen);

// Puts `bytes` under `name` in the folder: refused when the name holds
// anything but a regular file, a file with more than one link, or one this
// process may not write. The bytes go to a temporary file in the folder
// (created there, never an existing one), whose mode is the final one: an
// existing file's permissions, else 0666 before the umask, 0600 when
// `owner_only`; it is then renamed over the name. On failure the temporary
// file is removed and an existing file stays as it was. No flush to disk.
// The first error.
std::error_code replace_export_file(const FolderHandle& folder, const std::string& name,
                                    std::span<const std::uint8_t> bytes, bool owner_only);

}  // namespace veskor
