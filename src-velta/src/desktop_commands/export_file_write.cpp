#include "desktop_commands/export_file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veskor {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

std::error_code write_export_in_place(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                      bool owner_only) {
  // O_NOFOLLOW: a link planted at the path fails here. O_NONBLOCK: a FIFO
  // there fails instead of waiting for a reader. Nothing is truncated before
  // the file is known to be a regular one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        owner_only ? 0600 : 0666);
  if (fd < 0) return last_error();
  std::error_code error;
  struct stat info {};
  if (::fstat(fd, &info) != 0) error = last_error();
  else if (!S_ISREG(info.st_mode)) error = std::make_error_code(std::errc::not_supported);
  else if (owner_only && (info.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) error = last_error();
  else if (::ftruncate(fd, 0) != 0) error = last_error();
  // A regular file: the writes go back to plain blocking ones.
  else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    error = last_error();
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  std::size_t left = bytes.size();
  while (!error && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = last_error();
    } else if (written == 0) {
      error = std::make_error_code(std::errc::io_error);
    } else {
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  // Linux releases the descriptor even when close is interrupted.
  if (::close(fd) != 0 && errno != EINTR && !error) error = last_error();
  return error;
}

}  // namespace veskor
