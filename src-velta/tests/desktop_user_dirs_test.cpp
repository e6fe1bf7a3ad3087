// The download folder from the XDG user-directories configuration.
#include <gtest/gtest.h>

#include "desktop_commands/xdg_user_dirs.hpp"

namespace veskor {
namespace {

// A value must be quoted and either absolute or start with $HOME/. Backslash escapes are undone
// and surrounding blanks and a carriage return are ignored. The last matching line wins, and a
// value naming the home folder itself gives nothing.
TEST(UserDirFromConfig, Values) {
  const std::filesystem::path home = "/home/ada";
  const std::pair<std::string, std::optional<std::filesystem::path>> cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", home / "Downloads"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n",
       home / "Herunterladen"},
      {"XDG_DOWNLOAD_DIR=\"/srv/downloads\"", std::filesystem::path("/srv/downloads")},
      {"  XDG_DOWNLOAD_DIR = \"$HOME/My Files\"  \r\n", home / "My Files"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/with \\\"quote\\\" and \\$dollar\"", home / "with \"quote\" and $dollar"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/first\"\nXDG_DOWNLOAD_DIR=\"$HOME/second\"", home / "second"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", std::nullopt},     // the home folder: disabled
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/Downloads", std::nullopt},  // not quoted
      {"XDG_DOWNLOAD_DIR=\"Downloads\"", std::nullopt},     // relative
      {"XDG_DOWNLOAD_DIR=\"$HOMEDownloads\"", std::nullopt},
      {"#XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", std::nullopt},
      {"", std::nullopt},
  };
  // The config text is streamed on failure so the failing case can be identified.
  for (const auto& [config, expected] : cases) EXPECT_EQ(user_dir_from_config(config, "DOWNLOAD", home), expected) << config;
}

// An empty or relative config-home value falls back to home/.config; with neither an absolute
// config home nor a home, no file is returned.
TEST(UserDirsFile, ConfigHomeOnlyWhenAbsolute) {
  const std::filesystem::path home = "/home/ada";
  EXPECT_EQ(user_dirs_file(std::string("/etc/cfg"), home), std::filesystem::path("/etc/cfg/user-dirs.dirs"));
  EXPECT_EQ(user_dirs_file(std::string("relative/cfg"), home), home / ".config/user-dirs.dirs");
  EXPECT_EQ(user_dirs_file(std::string(""), home), home / ".config/user-dirs.dirs");
  EXPECT_EQ(user_dirs_file(std::nullopt, home), home / ".config/user-dirs.dirs");
  EXPECT_EQ(user_dirs_file(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace veskor
