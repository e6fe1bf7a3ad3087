// Reading a picked document: the tests in their order, the 1 GiB limit on
// sparse files, grants in canonical form, and the raw bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "desktop_commands/document_read.hpp"
#include "desktop_test_support.hpp"

namespace veskor {
namespace {

using namespace veskor::testing;

struct ReadTest : ::testing::Test {
  ManagedOrigin origin = managed_origin_on_8123();
  velta::FsScope scope;
  ScratchDir dir;
  std::optional<std::string> page = std::string(kManagedPage);

  velta::Answer read(const std::filesystem::path& path) { return read_document_file(page, origin, path, &scope); }
  std::string bytes_of(const velta::Answer& answer) {
    if (answer.kind != velta::Answer::Kind::Bytes) return "<not bytes: " + error_of(answer) + ">";
    return std::string(answer.bytes->begin(), answer.bytes->end());
  }
};

TEST_F(ReadTest, AnswersTheExactBytes) {
  std::string contents("%PDF-1.7\0\xff\x01 binary", 19);
  write_file(dir / "doc.pdf", contents);
  write_file(dir / "empty.txt", "");
  scope.grant_file(dir / "doc.pdf");
  scope.grant_file(dir / "empty.txt");
  EXPECT_EQ(bytes_of(read(dir / "doc.pdf")), contents);
  EXPECT_EQ(bytes_of(read(dir / "empty.txt")), "");
}

TEST_F(ReadTest, TestsInOrder) {
  write_file(dir / "granted.pdf");
  write_file(dir / "never.pdf");
  write_file(dir / "notes");
  write_file(dir / "archive.zip");
  write_file(dir / "REPORT.PDF", "upper");
  write_file(dir / "memo.");
  std::filesystem::create_directory(dir / "folder.pdf");
  std::filesystem::create_symlink(dir / "granted.pdf", dir / "link.pdf");
  for (const char* name : {"granted.pdf", "notes", "archive.zip", "REPORT.PDF", "memo.", "folder.pdf", "link.pdf"})
    scope.grant_file(dir / name);

  const std::pair<std::string, std::string> cases[] = {
      {"missing.pdf", "selected file is unavailable"},
      {"folder.pdf", "selected path is not a regular file"},
      {"link.pdf", "selected path is not a regular file"},  // even though its target is granted
      {"never.pdf", "selected file is outside the native grant scope"},
      {"notes", "selected file has no supported extension"},
      {"memo.", "selected file has an unsupported extension"},
      {"archive.zip", "selected file has an unsupported extension"},
  };
  for (const auto& [name, error] : cases) EXPECT_EQ(error_of(read(dir / name)), error) << name;
  EXPECT_EQ(bytes_of(read(dir / "REPORT.PDF")), "upper");
  EXPECT_EQ(error_of(read(dir.path() / std::string("granted.pdf\0.txt", 16))), "selected file is unavailable");
}

TEST_F(ReadTest, OriginRuleFirst) {
  write_file(dir / "granted.pdf");
  scope.grant_file(dir / "granted.pdf");
  EXPECT_EQ(error_of(read_document_file(std::string(kEmbeddedPage), origin, dir / "granted.pdf", &scope)),
            "unmanaged webview origin");
  EXPECT_EQ(error_of(read_document_file(std::string(kEmbeddedPage), origin, dir / "missing.pdf", &scope)),
            "unmanaged webview origin");
}

TEST_F(ReadTest, GrantInEitherFormAdmitsTheFile) {
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_directory_symlink(dir / "real", dir / "linked");
  write_file(dir / "real" / "a.txt", "via link");
  write_file(dir / "real" / "b.txt", "via real");

  scope.grant_file(dir / "linked" / "a.txt");  // granted through the link
  EXPECT_EQ(bytes_of(read(dir / "real" / "a.txt")), "via link");
  EXPECT_EQ(bytes_of(read(dir / "linked" / "a.txt")), "via link");

  scope.grant_file(dir / "real" / "b.txt");  // granted in canonical form
  EXPECT_EQ(bytes_of(read(dir / "linked" / "b.txt")), "via real");
  EXPECT_EQ(bytes_of(read(dir / "real" / "." / "b.txt")), "via real");
}

// A read cannot be redirected by swapping a granted file's folder, or the
// file itself, for a link: the grant is checked against where the path leads.
TEST_F(ReadTest, SwappedLinksDoNotRedirectAGrantedRead) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "docs");
  fs::create_directory(dir / "private");
  write_file(dir / "docs" / "a.txt", "granted a");
  write_file(dir / "docs" / "b.txt", "granted b");
  write_file(dir / "private" / "a.txt", "private a");
  write_file(dir / "private" / "key.txt", "private key");
  scope.grant_file(dir / "docs" / "a.txt");
  scope.grant_file(dir / "docs" / "b.txt");
  ASSERT_EQ(bytes_of(read(dir / "docs" / "a.txt")), "granted a");

  fs::rename(dir / "docs", dir / "docs-moved");
  fs::create_directory_symlink(dir / "private", dir / "docs");
  fs::remove(dir / "docs-moved" / "b.txt");
  fs::create_symlink(dir / "private" / "key.txt", dir / "docs-moved" / "b.txt");
  const std::pair<fs::path, std::string> cases[] = {
      {dir / "docs" / "a.txt", "selected file is outside the native grant scope"},
      {dir / "docs" / "." / "a.txt", "selected file is outside the native grant scope"},
      {dir / "private" / "a.txt", "selected file is outside the native grant scope"},
      {dir / "docs-moved" / "b.txt", "selected path is not a regular file"},
  };
  for (const auto& [path, error] : cases) EXPECT_EQ(error_of(read(path)), error) << path;
}

// The grant is for the file picked, not for whatever its path names later:
// a granted path replaced by a hard link to a file outside the grant, or by
// a new file while the picked one lives on elsewhere, is refused; the picked
// file changed in place is still read.
TEST_F(ReadTest, AGrantedPathThatNamesAnotherFileIsRefused) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "docs");
  fs::create_directory(dir / "private");
  write_file(dir / "private" / "key.txt", "private key");
  struct Row {
    const char* name;
    void (*replace)(const fs::path& granted, const fs::path& outside);
    std::string expected;
  };
  const Row rows[] = {
      {"replaced by a hard link to a file outside the grant",
       [](const fs::path& granted, const fs::path& outside) {
         fs::create_hard_link(outside, granted.string() + ".new");
         fs::rename(granted.string() + ".new", granted);
       },
       "<not bytes: selected file is outside the native grant scope>"},
      {"moved away and a new file put in its place",
       [](const fs::path& granted, const fs::path&) {
         fs::rename(granted, granted.string() + ".moved");
         write_file(granted, "another file");
       },
       "<not bytes: selected file is outside the native grant scope>"},
      {"changed in place", [](const fs::path& granted, const fs::path&) { write_file(granted, "edited"); }, "edited"},
  };
  int n = 0;
  for (const auto& row : rows) {
    const fs::path granted = dir / "docs" / ("doc-" + std::to_string(n++) + ".txt");
    write_file(granted, "picked");
    ASSERT_FALSE(scope.grant_file(granted)) << row.name;
    ASSERT_EQ(bytes_of(read(granted)), "picked") << row.name;
    row.replace(granted, dir / "private" / "key.txt");
    EXPECT_EQ(bytes_of(read(granted)), row.expected) << row.name;
    EXPECT_EQ(scope.is_allowed(granted), row.expected == "edited") << row.name;
  }
}

// The file actually opened is compared with the grant, so a swap between the
// checks and the open is caught as well.
TEST(ReadDocumentBytes, RefusesAFileOtherThanTheExpectedOne) {
  ScratchDir dir;
  write_file(dir / "a.txt", "a");
  write_file(dir / "b.txt", "b");
  struct stat a {};
  ASSERT_EQ(::stat((dir / "a.txt").c_str(), &a), 0);
  const velta::FileIdentity identity{a.st_dev, a.st_ino};
  EXPECT_TRUE(read_document_bytes(dir / "a.txt", kMaxDocumentBytes, identity));
  auto other = read_document_bytes(dir / "b.txt", kMaxDocumentBytes, identity);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error, "selected file is outside the native grant scope");
}

TEST_F(ReadTest, OneGibibyteExactlyIsReadAndOneByteMoreIsNot) {
  make_sparse(dir / "at.pdf", kMaxDocumentBytes);
  make_sparse(dir / "over.pdf", kMaxDocumentBytes + 1);
  scope.grant_file(dir / "at.pdf");
  scope.grant_file(dir / "over.pdf");
  EXPECT_EQ(error_of(read(dir / "over.pdf")), "selected file exceeds the 1 GiB limit");
  auto answer = read(dir / "at.pdf");
  ASSERT_EQ(answer.kind, velta::Answer::Kind::Bytes) << error_of(answer);
  EXPECT_EQ(answer.bytes->size(), kMaxDocumentBytes);
}

TEST(ReadDocumentBytes, NoticesAFileLargerThanItsLimit) {
  // The same check catches a file that grew after its size was tested.
  ScratchDir dir;
  write_file(dir / "small.txt", std::string(100, 'a'));
  auto at = read_document_bytes(dir / "small.txt", 100);
  ASSERT_TRUE(at) << at.error;
  EXPECT_EQ(at->size(), 100u);
  auto over = read_document_bytes(dir / "small.txt", 99);
  EXPECT_FALSE(over);
  EXPECT_EQ(over.error, "selected file exceeds the 1 GiB limit");
}

TEST(ReadDocumentBytes, ReadsPastAStaleSizeAndFailsToOpenWhatIsGone) {
  // A pipe reports size 0 yet delivers bytes: the reader must not stop at the
  // size its metadata gave.
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  std::thread writer([&] { write_file(dir / "pipe.txt", std::string(200000, 'z')); });
  auto grown = read_document_bytes(dir / "pipe.txt");
  writer.join();
  ASSERT_TRUE(grown) << grown.error;
  EXPECT_EQ(grown->size(), 200000u);

  auto gone = read_document_bytes(dir / "gone.txt");
  EXPECT_EQ(gone.error, "selected file could not be opened");
  auto folder = read_document_bytes(dir.path());
  EXPECT_EQ(folder.error, "selected file could not be read");
}

}  // namespace
}  // namespace veskor
