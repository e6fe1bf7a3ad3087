// Reading a picked document: the tests in their order, the 1 GiB limit on
// sparse files, grants in canonical form, and the raw bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "desktop_commands/document_read.hpp"
#include "desktop_commands/in_flight_limit.hpp"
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
  // A kernel file reports size 0 yet delivers bytes: the reader must not stop
  // at the size its metadata gave.
  auto grown = read_document_bytes("/proc/self/status");
  ASSERT_TRUE(grown) << grown.error;
  EXPECT_NE(std::string(grown->begin(), grown->end()).find("Name:"), std::string::npos);

  ScratchDir dir;
  auto gone = read_document_bytes(dir / "gone.txt");
  EXPECT_EQ(gone.error, "selected file could not be opened");
}

// Runs `step` on a thread of its own and says whether it returned without
// stalling: it may take as long as it needs while `progress` (when given)
// keeps moving, but five seconds without progress count as blocked; then
// `unblock` frees it so the test still ends.
template <class Step>
bool returns_promptly(Step step, const std::function<void()>& unblock, const std::atomic<int>* progress = nullptr) {
  auto done = std::async(std::launch::async, step);
  int seen = progress ? progress->load() : 0;
  while (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    const int now = progress ? progress->load() : seen;
    if (now != seen) {
      seen = now;
      continue;
    }
    unblock();
    done.wait();
    return false;
  }
  return true;
}

// Opens the write end of a FIFO without waiting, which frees a reader stuck
// in opening it.
void release_fifo(const std::filesystem::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

// Whatever the path names when the file is opened is checked on the opened
// descriptor: a FIFO, a device, a folder is refused without waiting for a
// writer and without reading a byte.
TEST(ReadDocumentBytes, RefusesWhatIsNoRegularFileWithoutBlocking) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.txt");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir / "pipe.txt", "selected file could not be opened"},
      {"/dev/zero", "selected file could not be opened"},
      {dir / "folder.txt", "selected file could not be opened"},
  };
  for (const auto& c : cases) {
    std::string answer;
    EXPECT_TRUE(returns_promptly([&] { answer = read_document_bytes(c.first).error; },
                                 [&] { release_fifo(dir / "pipe.txt"); }))
        << c.first;
    EXPECT_EQ(answer, c.second) << c.first;
  }
}

// A local process that can write the granted file's folder swaps a FIFO in
// and out of the file's place while the page reads it: every read answers at
// once, with the granted bytes or a refusal, and no read is left waiting.
TEST_F(ReadTest, AFifoSwappedInDuringReadsNeverBlocksThem) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "docs");
  const fs::path granted = dir / "docs" / "report.txt";
  const fs::path fifo = dir / "docs" / "fifo";
  const fs::path parked = dir / "docs" / "parked";
  write_file(granted, "granted bytes");
  ASSERT_FALSE(scope.grant_file(granted));

  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Enough reads that some fall between the checks on the path and the open.
  constexpr int kReads = 20000;

  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      fs::rename(granted, parked);
      fs::rename(fifo, granted);  // the FIFO stands where the file was
      std::this_thread::yield();
      fs::rename(granted, fifo);
      fs::rename(parked, granted);
      swaps.fetch_add(1);
    }
  });

  const std::set<std::string> allowed = {
      "granted bytes",
      "<not bytes: selected file is unavailable>",
      "<not bytes: selected path is not a regular file>",
      "<not bytes: selected file could not be resolved>",
      "<not bytes: selected file is outside the native grant scope>",
      "<not bytes: selected file could not be opened>",
  };
  std::map<std::string, int> answers;
  std::atomic<int> reads_done{0};
  const bool prompt = returns_promptly(
      [&] {
        for (int i = 0; i < kReads; ++i) {
          answers[bytes_of(read(granted))]++;
          reads_done.fetch_add(1);
        }
      },
      [&] {
        // Writers on the FIFO free every read stuck in opening it.
        stop = true;
        for (int i = 0; i < 200; ++i) {
          release_fifo(fifo);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      },
      &reads_done);
  stop = true;
  swapper.join();
  EXPECT_TRUE(prompt) << "a read waited on the FIFO";
  EXPECT_GT(swaps.load(), 0);
  int total = 0;
  for (const auto& [answer, count] : answers) {
    EXPECT_TRUE(allowed.count(answer)) << answer;
    total += count;
  }
  EXPECT_EQ(total, kReads);
  EXPECT_EQ(document_read_limit().in_flight(), 0u) << "every read gave its slot back";
  EXPECT_EQ(bytes_of(read(granted)), "granted bytes") << "the file is read again once left alone";
}

// With every read slot held by reads stuck in the kernel, a further read is
// refused at once and the other file commands are untouched; a slot given
// back admits reads again.
TEST_F(ReadTest, ReadsBeyondTheInFlightLimitAreRefusedAtOnce) {
  write_file(dir / "doc.txt", "bytes");
  ASSERT_FALSE(scope.grant_file(dir / "doc.txt"));
  std::vector<InFlightLimit::Slot> stuck;
  while (auto slot = document_read_limit().try_enter()) stuck.push_back(std::move(*slot));
  EXPECT_EQ(stuck.size(), 8u);
  EXPECT_EQ(error_of(read(dir / "doc.txt")), "the native file read failed");
  EXPECT_TRUE(export_write_limit().try_enter().has_value()) << "exports keep their own slots";
  stuck.pop_back();
  EXPECT_EQ(bytes_of(read(dir / "doc.txt")), "bytes");
}

}  // namespace
}  // namespace veskor
