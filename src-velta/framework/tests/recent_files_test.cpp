// Removing this application's entries from the desktop's recent files, and
// only those.
#include "velta/recent_files.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under /tmp and a path in it for recently-used.xbel. The tests
// write that list with GLib's bookmark API and hand the path to forget_recent_files_of.
struct RecentFiles : ::testing::Test {
  fs::path dir;
  fs::path file;
  void SetUp() override {
    char pattern[] = "/tmp/velta-recent-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    file = dir / "recently-used.xbel";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Registers `uri` for each of `applications`, as the toolkit would.
  void enter(GBookmarkFile* list, const char* uri, std::initializer_list<const char*> applications) {
    for (const char* app : applications) {
      const std::string exec = std::string("'") + app + " %u'";
      g_bookmark_file_add_application(list, uri, app, exec.c_str());
    }
    g_bookmark_file_set_mime_type(list, uri, "application/pdf");
  }
  // g_bookmark_file_get_applications returns a NULL-terminated array with its length in n. When
  // the item is missing it returns NULL and n stays 0, which g_strfreev accepts.
  std::vector<std::string> applications_of(GBookmarkFile* list, const char* uri) {
    gsize n = 0;
    gchar** apps = g_bookmark_file_get_applications(list, uri, &n, nullptr);
    std::vector<std::string> out;
    for (gsize i = 0; i < n; ++i) out.emplace_back(apps[i]);
    g_strfreev(apps);
    return out;
  }
};

// There are three entries: one registered only by this application, one it shares with another,
// and one of another alone. Only the first goes, and the second loses only this application's
// registration.
TEST_F(RecentFiles, RemovesOnlyThisApplicationsRegistrations) {
  const char* ours = "file:///home/u/Geheim-M%C3%BCller-Gehalt-2026.pdf";
  const char* shared = "file:///home/u/shared.pdf";
  const char* others = "file:///home/u/other.txt";
  GBookmarkFile* list = g_bookmark_file_new();
  enter(list, ours, {"veskor"});
  enter(list, shared, {"viewer", "veskor"});
  enter(list, others, {"editor"});
  ASSERT_TRUE(g_bookmark_file_to_file(list, file.c_str(), nullptr));
  g_bookmark_file_free(list);

  EXPECT_EQ(velta::forget_recent_files_of(file, "veskor"), std::nullopt);

  list = g_bookmark_file_new();
  ASSERT_TRUE(g_bookmark_file_load_from_file(list, file.c_str(), nullptr));
  EXPECT_FALSE(g_bookmark_file_has_item(list, ours)) << "an entry of this application alone goes";
  ASSERT_TRUE(g_bookmark_file_has_item(list, shared));
  EXPECT_EQ(applications_of(list, shared), std::vector<std::string>{"viewer"}) << "another's registration stays";
  ASSERT_TRUE(g_bookmark_file_has_item(list, others));
  EXPECT_EQ(applications_of(list, others), std::vector<std::string>{"editor"});
  g_bookmark_file_free(list);
}

// The list names the user's documents: rewritten, it keeps the permissions
// it had, whatever the umask would give a new file.
TEST_F(RecentFiles, TheRewrittenListKeepsItsMode) {
  // Under umask 022 a new file would get 0644, so 0600 and 0640 both differ from what a fresh file
  // would get. Matching modes after the rewrite show the old mode is carried over.
  const mode_t old_umask = ::umask(022);
  for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
    GBookmarkFile* list = g_bookmark_file_new();
    enter(list, "file:///home/u/Geheim.pdf", {"veskor"});
    enter(list, "file:///home/u/other.txt", {"editor"});
    ASSERT_TRUE(g_bookmark_file_to_file(list, file.c_str(), nullptr));
    g_bookmark_file_free(list);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);

    EXPECT_EQ(velta::forget_recent_files_of(file, "veskor"), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The removed entry's name no longer appears in the file, so the list was rewritten rather
    // than left in place.
    EXPECT_EQ(text.str().find("Geheim"), std::string::npos) << "and it was rewritten";
  }
  ::umask(old_umask);
  // Only the list remains in the folder, so any temporary file used for the rewrite was renamed
  // into place or removed.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "recently-used.xbel") << "no temporary file left";
}

TEST_F(RecentFiles, ListsWithoutThisApplicationAreLeftAlone) {
  // A missing list is no error, and it is not created.
  EXPECT_EQ(velta::forget_recent_files_of(file, "veskor"), std::nullopt) << "a missing list is empty";
  EXPECT_FALSE(fs::exists(file));

  GBookmarkFile* list = g_bookmark_file_new();
  enter(list, "file:///home/u/other.txt", {"editor"});
  ASSERT_TRUE(g_bookmark_file_to_file(list, file.c_str(), nullptr));
  g_bookmark_file_free(list);
  // Both the content and the modification time before the call are kept, so a list with nothing to
  // remove is not written at all.
  const auto before = fs::last_write_time(file);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(velta::forget_recent_files_of(file, "veskor"), std::nullopt);
  std::ifstream again(file);
  std::stringstream after;
  after << again.rdbuf();
  EXPECT_EQ(after.str(), text.str()) << "not rewritten";
  EXPECT_EQ(fs::last_write_time(file), before);

  // Unclosed XML must be reported as an error rather than treated as an empty list.
  std::ofstream(file) << "<xbel><not closed";
  EXPECT_NE(velta::forget_recent_files_of(file, "veskor"), std::nullopt) << "an unreadable list is an error";
}

}  // namespace
