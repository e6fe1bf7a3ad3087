// The file-system scope: grants of single files by their resolved paths, and
// nothing else.
#include "velta/plugins/fs_scope.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <thread>

namespace velta {
namespace {

// Makes a fresh private folder under the temp directory and removes it, with all its contents,
// when destroyed. root_ is stored canonical so that paths built from it already equal their
// resolved form.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velta-scope-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is a mutable string and
    // data() is passed.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = std::filesystem::canonical(pattern);
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return root_ / name; }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Creates or truncates p with one byte; the temporary stream is flushed and closed at the end of
// the statement.
void touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

// path_by_components changes only the spelling. Repeated and trailing separators and '.' segments
// go, but '..' and a leading './' stay, so '/a/b/../c' is unchanged.
TEST(PathByComponents, SpellingsOfOnePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b.pdf", "/a/b.pdf"}, {"/a//b.pdf", "/a/b.pdf"},   {"/a/./b.pdf", "/a/b.pdf"},
      {"/a/b.pdf/", "/a/b.pdf"}, {"/a/b/../c", "/a/b/../c"},  {"./a", "./a"},
      {"a/./b", "a/b"},          {"/", "/"},                  {"//a", "/a"},
  };
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(path_by_components(given).native(), std::string(expected)) << given;
}

TEST(FsScope, AGrantAdmitsExactlyThatFile) {
  Scratch dir;
  std::filesystem::create_directory(dir / "docs");
  // The bracket name shows brackets are plain file-name characters; no file named '*.pdf' is
  // created, so granting that name must fail.
  for (const char* name : {"docs/a.pdf", "docs/a.pdf.bak", "docs/b.pdf", "docs/[a].pdf", "docs/x.pdf"}) touch(dir / name);
  FsScope scope;
  // grant_file yields no error when the path resolves to a file, and a message when it does not.
  EXPECT_FALSE(scope.grant_file(dir / "docs/a.pdf"));
  EXPECT_FALSE(scope.grant_file(dir / "docs/[a].pdf"));
  EXPECT_EQ(scope.grant_file(dir / "docs/*.pdf"), "the path could not be resolved");  // exists nowhere

  // Only the granted file passes, in any spelling. A sibling, a name sharing its prefix, the
  // folder itself and the empty path are all refused.
  const std::pair<std::string, bool> cases[] = {
      {"docs/a.pdf", true},   {"docs//a.pdf", true},    {"docs/./a.pdf", true}, {"docs/a.pdf.bak", false},
      {"docs/b.pdf", false},  {"docs", false},          {"docs/", false},       {"docs/[a].pdf", true},
      {"docs/x.pdf", false},  {"docs/*.pdf", false},     {"docs/a.pd", false},   {"", false},
  };
  for (const auto& [name, allowed] : cases) EXPECT_EQ(scope.is_allowed(dir / name), allowed) << name;
  EXPECT_FALSE(scope.is_allowed(dir.root()));
  // The empty path is refused with an error, as the unresolvable name was.
  EXPECT_TRUE(scope.grant_file(""));
}

// A grant records the resolved target of the path given, so a file reached through a folder link
// or a file link is admitted under either spelling.
TEST(FsScope, CanonicalFormsThroughLinkedFolders) {
  Scratch dir;
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_directory_symlink(dir / "real", dir / "link");
  touch(dir / "real/a.txt");
  touch(dir / "real/b.txt");
  touch(dir / "real/c.txt");
  std::filesystem::create_symlink(dir / "real/c.txt", dir / "real/c-link.txt");
  FsScope scope;

  scope.grant_file(dir / "link/a.txt");  // through the link: the real path is recorded too
  EXPECT_TRUE(scope.is_allowed(dir / "link/a.txt"));
  EXPECT_TRUE(scope.is_allowed(dir / "real/a.txt"));

  scope.grant_file(dir / "real/b.txt");  // the canonical path: reached through the link as well
  EXPECT_TRUE(scope.is_allowed(dir / "link/b.txt"));

  scope.grant_file(dir / "real/c-link.txt");  // a linked file's target is recorded
  EXPECT_TRUE(scope.is_allowed(dir / "real/c.txt"));
  EXPECT_FALSE(scope.is_allowed(dir / "real/a.txt/..")) << "a folder above a grant is not granted";
}

// A granted path that a swapped link now leads elsewhere is not admitted, and
// is again once the link is undone.
TEST(FsScope, ChecksWhereAPathLeadsNowNotHowItIsSpelled) {
  Scratch dir;
  namespace fs = std::filesystem;
  fs::create_directory(dir / "docs");
  fs::create_directory(dir / "secret");
  for (const char* name : {"docs/a.pdf", "docs/b.pdf", "secret/a.pdf", "secret/key.pdf"}) touch(dir / name);
  FsScope scope;
  ASSERT_FALSE(scope.grant_file(dir / "docs/a.pdf"));
  ASSERT_FALSE(scope.grant_file(dir / "docs/b.pdf"));

  fs::rename(dir / "docs", dir / "docs-real");
  fs::create_directory_symlink(dir / "secret", dir / "docs");  // the granted file's folder swapped
  fs::remove(dir / "docs-real/b.pdf");
  fs::create_symlink(dir / "secret/key.pdf", dir / "docs-real/b.pdf");  // a granted file swapped
  // After the swaps every spelling is refused. 'docs/a.pdf' now leads into 'secret', and the
  // granted file under its new folder name resolves to a path that was never recorded.
  // 'docs-real/b.pdf' now leads to 'secret/key.pdf'.
  const std::pair<const char*, bool> swapped[] = {
      {"docs/a.pdf", false},   {"docs//a.pdf", false},     {"secret/a.pdf", false},
      {"docs-real/a.pdf", false}, {"docs-real/b.pdf", false}, {"secret/key.pdf", false},
  };
  for (const auto& [name, allowed] : swapped) EXPECT_EQ(scope.is_allowed(dir / name), allowed) << name;

  fs::remove(dir / "docs");
  fs::rename(dir / "docs-real", dir / "docs");
  EXPECT_TRUE(scope.is_allowed(dir / "docs/a.pdf")) << "the folder is back in place";
  EXPECT_FALSE(scope.is_allowed(dir / "docs/b.pdf")) << "still a link to another file";
}

// Eight threads each create and grant 200 distinct files and check each grant at once, so grants
// and lookups overlap. Afterwards the last file of the last thread is admitted, and a name no
// thread made is not.
TEST(FsScope, GrantsFromManyThreads) {
  Scratch dir;
  FsScope scope;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto p = dir / ("f" + std::to_string(t) + "-" + std::to_string(i));
        touch(p);
        scope.grant_file(p);
        EXPECT_TRUE(scope.is_allowed(p));
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_TRUE(scope.is_allowed(dir / "f7-199"));
  EXPECT_FALSE(scope.is_allowed(dir / "f8-0"));
}

}  // namespace
}  // namespace velta
