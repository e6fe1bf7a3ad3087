/*
 * Tests how the data folder is chosen from the environment, that ensure_data_dir creates it
 * owner-only and leaves an existing folder's mode alone, and the UTF-8 helpers for trimming
 * Unicode white space and counting characters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "storage/data_dir.hpp"
#include "support/temp_dir.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::storage {
namespace {

TEST(DataDir, ResolvedLikeTheHost) {
  struct Case {
    // nullopt stands for an unset variable.
    std::optional<std::string> var, home, userprofile;
    std::string expected;
  };
  // Order: the trimmed variable wins, and a relative one is joined to the working folder; an empty
  // or blank one falls back to HOME, then USERPROFILE, each joined with ".veskor"; with none set
  // the result is "./.veskor".
  const std::vector<Case> cases = {
      {"/srv/veskor", "/home/u", std::nullopt, "/srv/veskor"},
      {"  /srv/veskor \n", "/home/u", std::nullopt, "/srv/veskor"},
      {"\u00a0/srv/v\u3000", "/home/u", std::nullopt, "/srv/v"},
      {"rel/data", "/home/u", std::nullopt, "/work/cwd/rel/data"},
      {"", "/home/u", std::nullopt, "/home/u/.veskor"},
      {" \t ", "/home/u", std::nullopt, "/home/u/.veskor"},
      {std::nullopt, "/home/u", "/profile", "/home/u/.veskor"},
      {std::nullopt, std::nullopt, "/profile", "/profile/.veskor"},
      {std::nullopt, std::nullopt, std::nullopt, "./.veskor"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data_dir_from(c.var, c.home, c.userprofile, "/work/cwd"), c.expected)
        << c.var.value_or("<unset>");
  }
}

TEST(DataDir, CreatedPrivateWithItsParentsAndLeftAloneWhenPresent) {
  testing::TempDir scratch;
  const std::filesystem::path dir = scratch.path() / "a" / "b" / ".veskor";
  ensure_data_dir(dir);
  // Parents a and b are created too; a new folder gets mode 0700.
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ASSERT_EQ(chmod(dir.c_str(), 0750), 0);
  ensure_data_dir(dir);
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u) << "an existing folder keeps its mode";

  const std::filesystem::path file = scratch.write("taken", "x");
  // A regular file already at the path makes it throw filesystem_error.
  EXPECT_THROW(ensure_data_dir(file), std::filesystem::filesystem_error);
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAndCountsCharacters) {
  EXPECT_EQ(util::trim_unicode_whitespace("\u2003 Akte M\u00fcller \u00a0\n"), "Akte M\u00fcller");
  EXPECT_EQ(util::trim_unicode_whitespace("\u200b x"), "\u200b x")
      << "zero width space is no white space";
  EXPECT_EQ(util::trim_unicode_whitespace(" \u3000 "), "");
  // "Müller 😀" is 12 bytes but 8 characters: ü takes two bytes and the emoji four.
  EXPECT_EQ(util::utf8_length("M\u00fcller \U0001F600"), 8u);
}

}  // namespace
}  // namespace veskor::backend::storage
