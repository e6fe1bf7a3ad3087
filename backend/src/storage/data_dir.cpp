/*
 * Works out where the service keeps its data and makes sure that folder exists. The environment is
 * read only through env_utf8, so a variable that is not valid UTF-8 counts as unset.
 */
#include "storage/data_dir.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "util/utf8.hpp"

namespace veskor::backend::storage {

std::optional<std::string> env_utf8(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) return std::nullopt;
  return text;
}

std::filesystem::path data_dir_from(const std::optional<std::string>& data_dir_var,
                                    const std::optional<std::string>& home,
                                    const std::optional<std::string>& userprofile,
                                    const std::filesystem::path& current_dir) {
  if (data_dir_var) {
    const std::string_view trimmed = util::trim_unicode_whitespace(*data_dir_var);
    if (!trimmed.empty()) {
      // Only a leading '/' marks an absolute path; for example " data " with current directory
      // /srv gives /srv/data.
      if (trimmed.front() == '/') return std::filesystem::path(trimmed);
      return current_dir / trimmed;
    }
  }
  // A set but empty HOME still wins over USERPROFILE and gives the relative path ".veskor".
  const std::string home_dir = home ? *home : userprofile ? *userprofile : std::string(".");
  return std::filesystem::path(home_dir) / ".veskor";
}

std::filesystem::path resolve_data_dir() {
  std::error_code ec;
  std::filesystem::path current_dir = std::filesystem::current_path(ec);
  // Without a readable working directory, a relative VESKOR_DATA_DIR resolves below ".".
  if (ec) current_dir = ".";
  return data_dir_from(env_utf8("VESKOR_DATA_DIR"), env_utf8("HOME"), env_utf8("USERPROFILE"),
                       current_dir);
}

void ensure_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return;
  if (!dir.parent_path().empty()) std::filesystem::create_directories(dir.parent_path());
  // EEXIST is tolerated so that a path made in the meantime is accepted; the mode 0700 is further
  // narrowed by the process umask.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::filesystem::filesystem_error("cannot create the data directory", dir,
                                            std::error_code(errno, std::system_category()));
  }
  // This catches a path that already existed as something other than a folder.
  if (!std::filesystem::is_directory(dir)) {
    throw std::filesystem::filesystem_error("the data directory is not a folder", dir,
                                            std::make_error_code(std::errc::not_a_directory));
  }
}

}  // namespace veskor::backend::storage
