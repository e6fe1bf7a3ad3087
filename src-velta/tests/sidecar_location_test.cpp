/*
 * Checks how the backend executable is found and how a folder's entries are listed and printed.
 * backend_candidates turns an optional resource folder, appdir and executable path into an ordered
 * list of paths. choose_backend_executable then picks one of them by asking the filesystem what
 * exists. list_directory_names returns either the names or an error_code, and render_name_list
 * prints a name list in a bracketed, quoted and escaped form.
 */
#include "lib/sidecar/sidecar_location.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "lib/sidecar/sidecar_folder_listing.hpp"
#include "sidecar_test_support.hpp"

namespace veskor {
namespace {

using std::string;
using testing::ScratchDir;
namespace fs = std::filesystem;

// Candidates come in a fixed order: resource folder, then appdir, then the executable's parent,
// each with its own suffix, and an absent input adds nothing. An empty appdir still yields the
// relative usr/lib path, and the trailing slash of "/app/" is not doubled. A bare executable name
// with no folder adds nothing, and a relative resource folder stays relative.
TEST(BackendCandidates, FollowTheResourcePortableAndInstalledLayouts) {
  struct Case {
    std::optional<fs::path> resource_dir;
    std::optional<string> appdir;
    std::optional<fs::path> exe;
    std::vector<fs::path> expected;
  } cases[] = {
      {"/opt/Veskor/bin",
       "/tmp/.mount_Veskor",
       "/opt/Veskor/bin/veskor",
       {"/opt/Veskor/bin/backend/veskor-backend", "/tmp/.mount_Veskor/usr/lib/Veskor/backend/veskor-backend",
        "/opt/Veskor/bin/../lib/Veskor/backend/veskor-backend"}},
      {std::nullopt, std::nullopt, std::nullopt, {}},
      {std::nullopt, "", std::nullopt, {"usr/lib/Veskor/backend/veskor-backend"}},
      {std::nullopt, "/app/", std::nullopt, {"/app/usr/lib/Veskor/backend/veskor-backend"}},
      {std::nullopt, std::nullopt, "veskor", {}},
      {"rel", std::nullopt, "/usr/bin/veskor", {"rel/backend/veskor-backend", "/usr/bin/../lib/Veskor/backend/veskor-backend"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backend_candidates(c.resource_dir, c.appdir, c.exe), c.expected);
  }
}

// A dangling symlink does not count as existing but a link to a file does, so the check follows
// links. When no candidate exists the first one is returned, and an empty list yields the bare
// name veskor-backend.
TEST(ChooseBackendExecutable, TakesTheFirstCandidateThatExistsElseTheFirstElseTheBareName) {
  ScratchDir dir;
  const fs::path file = dir.path() / "present";
  std::ofstream(file) << "x";
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  const fs::path link = dir.path() / "link";
  fs::create_symlink(file, link);
  const fs::path dangling = dir.path() / "dangling";
  fs::create_symlink(dir.path() / "nowhere", dangling);
  const fs::path missing = dir.path() / "missing";

  EXPECT_EQ(choose_backend_executable({missing, file, folder}), file);
  EXPECT_EQ(choose_backend_executable({missing, folder, file}), folder);  // any kind of object counts
  EXPECT_EQ(choose_backend_executable({dangling, link}), link);
  EXPECT_EQ(choose_backend_executable({missing, dangling}), missing);
  EXPECT_EQ(choose_backend_executable({}), fs::path("veskor-backend"));
}

// Names with spaces, quotes, backslashes and control characters come back byte for byte. A byte
// that is not valid UTF-8 comes back as the three-byte replacement sequence. Both lists are sorted
// because directory order is not fixed.
TEST(FolderListing, ListsNamesWithoutDotEntriesAndRendersThemEscaped) {
  ScratchDir dir;
  const std::vector<string> names = {"plain", "with space", "quote\"back\\slash", "tab\tnl\ncr\r", "bad\xFF"};
  for (const auto& name : names) std::ofstream(dir.path() / name) << "";
  auto listed = list_directory_names(dir.path());
  ASSERT_TRUE(std::holds_alternative<std::vector<string>>(listed));
  auto got = std::get<std::vector<string>>(listed);
  std::sort(got.begin(), got.end());
  std::vector<string> expected = {"plain", "with space", "quote\"back\\slash", "tab\tnl\ncr\r", "bad\xEF\xBF\xBD"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);

  ScratchDir empty;
  // An empty folder gives an empty list, not an error, while a missing path or an empty path gives
  // an error_code.
  EXPECT_EQ(std::get<std::vector<string>>(list_directory_names(empty.path())), std::vector<string>{});
  EXPECT_TRUE(std::holds_alternative<std::error_code>(list_directory_names(dir.path() / "missing")));
  EXPECT_TRUE(std::holds_alternative<std::error_code>(list_directory_names("")));
}

TEST(FolderListing, RendersLikeADebugList) {
  struct Case {
    std::vector<string> names;
    string rendered;
  } cases[] = {
      {{}, "[]"},
      {{"a"}, R"(["a"])"},
      {{"a", "b c"}, R"(["a", "b c"])"},
      {{"q\"b\\"}, R"(["q\"b\\"])"},
      {{string("t\tr\rn\n0\0z", 9)}, R"(["t\tr\rn\n0\0z"])"},
      {{"bell\x07", "del\x7F", "\xC3\xA4\xE2\x82\xAC"}, "[\"bell\\u{7}\", \"del\\u{7f}\", \"\xC3\xA4\xE2\x82\xAC\"]"},
      {{"zw\xE2\x80\x8Bsp"}, R"(["zw\u{200b}sp"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_name_list(c.names), c.rendered);
}

}  // namespace
}  // namespace veskor
