#include "lib/host_files.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace veskor {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Writes every byte, continuing after partial writes and retrying calls
// interrupted by a signal. A write that accepts nothing is an error.
std::error_code write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

// White_Space code points of the Unicode character database.
bool is_unicode_whitespace(gunichar c) {
  switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Moves the log file open as `fd` (whose metadata is `opened`) to `rotated`,
// unless another writer has already done so. One rotation at a time, across
// threads and processes: the lock is taken on the open file itself, and
// under it the file is rotated only while `file` still names it. A writer
// that saw the full file before another rotated it finds a new file under
// the name and leaves the rotated one alone.
void rotate_log_once(int fd, const struct stat& opened, const std::filesystem::path& file,
                     const std::filesystem::path& rotated) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  struct stat named {};
  if (::stat(file.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    (void)rename_path(file, rotated);
  if (locked == 0) ::flock(fd, LOCK_UN);
}

}  // namespace

std::optional<std::string> env_utf8(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) return std::nullopt;
  return text;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && is_unicode_whitespace(g_utf8_get_char(begin))) {
    begin = g_utf8_next_char(begin);
  }
  while (begin < end) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (last == nullptr || !is_unicode_whitespace(g_utf8_get_char(last))) break;
    end = last;
  }
  return {begin, static_cast<std::size_t>(end - begin)};
}

std::filesystem::path data_dir_from(const std::optional<std::string>& data_dir_var,
                                    const std::optional<std::string>& home,
                                    const std::optional<std::string>& userprofile,
                                    const std::filesystem::path& current_dir) {
  if (data_dir_var) {
    const std::string_view trimmed = trim_unicode_whitespace(*data_dir_var);
    if (!trimmed.empty()) {
      if (trimmed.front() == '/') return std::filesystem::path(trimmed);
      return current_dir / trimmed;
    }
  }
  const std::string home_dir = home ? *home : userprofile ? *userprofile : std::string(".");
  return std::filesystem::path(home_dir) / ".veskor";
}

std::filesystem::path resolve_host_data_dir() {
  std::error_code ec;
  std::filesystem::path current_dir = std::filesystem::current_path(ec);
  if (ec) current_dir = ".";
  return data_dir_from(env_utf8("VESKOR_DATA_DIR"), env_utf8("HOME"), env_utf8("USERPROFILE"),
                       current_dir);
}

const std::filesystem::path& host_data_dir() {
  // Never destroyed: the backend's output pumps are detached threads that may
  // still log while the process exits and runs its static destructors.
  static const std::filesystem::path* const dir = new std::filesystem::path(resolve_host_data_dir());
  return *dir;
}

void host_log(std::string_view message) {
  std::string line;
  line.reserve(message.size() + 9);
  line.append("[velta] ").append(message).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  append_log_line(kHostLogFileName, message);
}

void append_log_line(std::string_view file_name, std::string_view message) {
  append_log_line_in(host_data_dir(), file_name, message);
}

void append_log_line_in(const std::filesystem::path& data_dir, std::string_view file_name,
                        std::string_view message) {
  // The logs hold document names and backend output: owner only.
  const std::filesystem::path logs = data_dir / "logs";
  std::error_code ignored;
  std::filesystem::create_directories(data_dir, ignored);
  (void)::mkdir(logs.c_str(), 0700);

  const std::filesystem::path file = logs / file_name;
  std::string rotated_name(file_name);
  rotated_name += ".1";
  // The message and its line feed go down in one write: with O_APPEND the
  // kernel places it whole at the end, so lines of concurrent writers (other
  // threads, the backend's output pumps) never tear into each other.
  std::string line;
  line.reserve(message.size() + 1);
  line.append(message).push_back('\n');
  // A file found over the limit is rotated (or found rotated by another
  // writer) and opened again, so the line goes to the current file; a third
  // opening writes whatever the size.
  for (int opening = 0; opening < 3; ++opening) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (opening < 2 && ::fstat(fd, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > kLogRotateBytes) {
      rotate_log_once(fd, info, file, logs / rotated_name);
      ::close(fd);
      continue;
    }
    (void)write_all(fd, line.data(), line.size());
    ::close(fd);
    return;
  }
}

std::error_code rename_path(const std::filesystem::path& from, std::filesystem::path to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes, mode_t new_mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, new_mode);
  if (fd < 0) return last_error();
  std::error_code error = write_all(fd, bytes.data(), bytes.size());
  // Linux releases the descriptor even when close is interrupted.
  if (::close(fd) != 0 && errno != EINTR && !error) error = last_error();
  return error;
}

std::error_code write_whole_file(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes) {
  return write_whole_file(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::uint64_t unix_secs_at(std::chrono::system_clock::time_point when) {
  const auto since_epoch = when.time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

std::uint64_t unix_now_secs() { return unix_secs_at(std::chrono::system_clock::now()); }

}  // namespace veskor
