/*
 * Finds this user's download folder from the XDG user-directories file. user_download_folder takes
 * the home folder from HOME or the password database and asks user_dirs_file where the file lives.
 * It reads that file whole and hands the text to user_dir_from_config with the key "DOWNLOAD". Any
 * step that cannot go on answers none, and nothing is kept between calls.
 */
#include "desktop_commands/xdg_user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace veskor {

namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string shell_unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

std::optional<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
  // HOME wins when it is set and not empty; otherwise the password entry for getuid() is read into
  // a fixed 16384-byte buffer.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return std::filesystem::path(found->pw_dir);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> user_dir_from_config(std::string_view config, std::string_view key,
                                                          const std::filesystem::path& home) {
  const std::string wanted = "XDG_" + std::string(key) + "_DIR";
  std::optional<std::filesystem::path> found;
  std::size_t start = 0;
  // Because of "<=", text that ends in a newline gets one more empty pass, and text without a
  // final newline still has its last line read.
  while (start <= config.size()) {
    std::size_t end = config.find('\n', start);
    if (end == std::string_view::npos) end = config.size();
    std::string_view line = trim_blanks(config.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || trim_blanks(line.substr(0, eq)) != wanted) continue;
    std::string_view value = trim_blanks(line.substr(eq + 1));
    // An unquoted or half-quoted value is ignored and leaves any earlier result standing.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    constexpr std::string_view home_prefix = "$HOME";
    if (value.starts_with(home_prefix)) {
      std::string_view rest = value.substr(home_prefix.size());
      if (rest.empty() || rest == "/") {
        found.reset();  // the home folder itself: the directory is disabled
        continue;
      }
      // A value like "$HOMEx" is neither the home folder nor a folder below it, so it is ignored.
      if (rest.front() != '/') continue;
      found = home / shell_unescape(rest.substr(1));
    } else if (value.starts_with('/')) {
      found = std::filesystem::path(shell_unescape(value));
    }
  }
  return found;
}

std::optional<std::filesystem::path> user_dirs_file(const std::optional<std::string>& xdg_config_home,
                                                    const std::optional<std::filesystem::path>& home) {
  if (xdg_config_home && !xdg_config_home->empty() && xdg_config_home->front() == '/')
    return std::filesystem::path(*xdg_config_home) / "user-dirs.dirs";
  if (home) return *home / ".config" / "user-dirs.dirs";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_download_folder() {
  const auto home = home_folder();
  std::optional<std::string> config_home;
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) config_home = v;
  const auto file = user_dirs_file(config_home, home);
  // Without a home folder there is nothing to expand "$HOME" against, so none is answered even
  // when XDG_CONFIG_HOME names a file.
  if (!file || !home) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return user_dir_from_config(text.str(), "DOWNLOAD", *home);
}

}  // namespace veskor
