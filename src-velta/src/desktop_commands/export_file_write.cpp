#include "desktop_commands/export_file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/uuid.hpp"

namespace veskor {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code write_all(int fd, std::span<const std::uint8_t> bytes) {
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return {};
}

// What sits under the name now: nothing (none), or a regular file with one
// link that this process may write, whose permission bits are answered.
// Anything else is an error. The open neither follows a link nor waits on a
// FIFO, and it truncates nothing.
std::error_code examine_target(int folder, const std::string& name, std::optional<mode_t>& existing_mode) {
  existing_mode.reset();
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::error_code{} : last_error();
  std::error_code error;
  struct stat info {};
  if (::fstat(fd, &info) != 0) error = last_error();
  else if (!S_ISREG(info.st_mode)) error = std::make_error_code(std::errc::not_supported);
  // Another name of the same file (a hard link planted at the chosen path):
  // replacing this name would leave the other one, and writing through it
  // would change a file the user never chose.
  else if (info.st_nlink != 1) error = std::make_error_code(std::errc::too_many_links);
  else existing_mode = info.st_mode & 0777;
  ::close(fd);
  return error;
}

// A new file under a fresh name in the folder, never an existing one.
int create_temporary(int folder, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    name = ".export-" + random_uuid_v4() + ".part";
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<velta::FileIdentity> directory_identity(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return velta::FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FolderHandle> open_chosen_folder(const std::filesystem::path& folder,
                                               const velta::FileIdentity& chosen) {
  FolderHandle handle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (handle.fd() < 0) return std::nullopt;
  // The handle, not the path, is compared: whatever the path names later,
  // every step below works inside the directory the user chose.
  struct stat info {};
  if (::fstat(handle.fd(), &info) != 0 || velta::FileIdentity{info.st_dev, info.st_ino} != chosen)
    return std::nullopt;
  return handle;
}

std::error_code replace_export_file(const FolderHandle& folder, const std::string& name,
                                    std::span<const std::uint8_t> bytes, bool owner_only) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return std::make_error_code(std::errc::invalid_argument);
  std::optional<mode_t> existing_mode;
  if (auto error = examine_target(folder.fd(), name, existing_mode)) return error;

  const mode_t final_mode = owner_only ? 0600 : existing_mode.value_or(0666);
  // An existing file's permissions are set exactly (the umask would narrow
  // them); until then the temporary file is the owner's alone.
  std::string temporary;
  const int fd = create_temporary(folder.fd(), existing_mode && !owner_only ? 0600 : final_mode, temporary);
  if (fd < 0) return last_error();
  std::error_code error;
  if (existing_mode && !owner_only && ::fchmod(fd, final_mode) != 0) error = last_error();
  if (!error) error = write_all(fd, bytes);
  // Linux releases the descriptor even when close is interrupted.
  if (::close(fd) != 0 && errno != EINTR && !error) error = last_error();
  // The rename replaces the name itself: whatever was put there since the
  // check (a link included) is replaced, never written through.
  if (!error && ::renameat(folder.fd(), temporary.c_str(), folder.fd(), name.c_str()) != 0) error = last_error();
  if (error) ::unlinkat(folder.fd(), temporary.c_str(), 0);
  return error;
}

}  // namespace veskor
