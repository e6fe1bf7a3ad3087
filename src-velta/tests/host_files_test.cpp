/*
 * Tests the host file helpers: data-directory resolution from environment values, the rotating
 * append-only log, whole-file writes, renames, and conversion of clock times to Unix seconds.
 * TempDir gives each fixture test a fresh folder under /tmp, removed in TearDown. ScopedEnv sets
 * or clears one environment variable and restores the old value on destruction. Tests that touch
 * process-wide state (the data directory resolved once, and host_log) run inside EXPECT_EXIT, so
 * the child's environment changes and cached values never reach the rest of the suite.
 */
#include "lib/host_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace veskor {
namespace {

namespace fs = std::filesystem;
using std::optional;
using std::string;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters inside the array, so it must be a writable array, not a
    // string literal.
    char pattern[] = "/tmp/host-files-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path dir_;
};

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv can replace the storage getenv pointed at.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value unsets the variable, so a test can make it absent.
    if (value) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again rather than left empty.
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  optional<string> old_;
};

// Each optional value stands for an environment variable, with nullopt meaning unset; expected
// assumes "/work" as the current directory.
struct DataDirCase {
  const char* what;
  optional<string> data_dir_var, home, userprofile;
  string expected;
};

// A non-blank VESKOR_DATA_DIR wins after Unicode white space is trimmed, and a relative one is
// joined to the current directory. Otherwise HOME, then USERPROFILE, then "." gets ".veskor"
// appended. An empty HOME still counts as set, giving the relative ".veskor".
TEST(DataDir, ResolvesFromEnvironmentAndCurrentDirectory) {
  const std::vector<DataDirCase> cases = {
      {"absolute value, blanks trimmed", "  /srv/data  ", "/home/u", {}, "/srv/data"},
      {"Unicode white space trimmed", "\u3000\t/srv/data\u00A0\n", "/home/u", {}, "/srv/data"},
      {"inner blanks kept", " /srv/my data ", "/home/u", {}, "/srv/my data"},
      {"relative value joined to the current directory", "data", "/home/u", {}, "/work/data"},
      {"tilde is not expanded", "~/vk", "/home/u", {}, "/work/~/vk"},
      {"zero-width space is not white space", "\u200B/srv", "/home/u", {}, "/work/\u200B/srv"},
      {"only blanks give the default", "   ", "/home/u", {}, "/home/u/.veskor"},
      {"only Unicode spaces give the default", "\u2003\u0085", "/home/u", {}, "/home/u/.veskor"},
      {"empty value gives the default", "", "/home/u", {}, "/home/u/.veskor"},
      {"unset gives the default", {}, "/home/u", "/users/u", "/home/u/.veskor"},
      {"no HOME falls back to USERPROFILE", {}, {}, "/users/u", "/users/u/.veskor"},
      {"empty HOME is used unchanged", {}, "", "/users/u", ".veskor"},
      {"neither home variable gives the current directory", {}, {}, {}, "./.veskor"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data_dir_from(c.data_dir_var, c.home, c.userprofile, "/work"), fs::path(c.expected))
        << c.what;
  }
}

// Values that are not valid UTF-8 in VESKOR_DATA_DIR and HOME make both count as unset, so
// USERPROFILE decides.
TEST(DataDir, EnvironmentValuesThatAreNotUtf8CountAsAbsent) {
  ScopedEnv data_dir("VESKOR_DATA_DIR", "/srv/\xFF");
  ScopedEnv home("HOME", "/home/\xC3");
  ScopedEnv profile("USERPROFILE", "/users/p");
  EXPECT_EQ(resolve_host_data_dir(), fs::path("/users/p/.veskor"));

  // This overrides the first ScopedEnv on the same name; reverse destruction order restores the
  // original value last.
  ScopedEnv valid("VESKOR_DATA_DIR", " /srv/d\u00E4ta ");
  EXPECT_EQ(resolve_host_data_dir(), fs::path("/srv/d\u00E4ta"));
}

// Runs in a child process so the cached directory cannot leak into other tests. Eight threads race
// on first use and must all get the same object address. Changing the variable afterwards must not
// change the result.
TEST(DataDir, ResolvedOnceAndNeverReread) {
  EXPECT_EXIT(
      {
        ::setenv("VESKOR_DATA_DIR", "/srv/first", 1);
        std::vector<const fs::path*> seen(8);
        std::vector<std::thread> threads;
        for (auto& slot : seen) threads.emplace_back([&slot] { slot = &host_data_dir(); });
        for (auto& thread : threads) thread.join();
        ::setenv("VESKOR_DATA_DIR", "/srv/second", 1);
        const bool same = std::set<const fs::path*>(seen.begin(), seen.end()).size() == 1 &&
                          &host_data_dir() == seen[0] && host_data_dir() == "/srv/first";
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

using LogFile = TempDir;

TEST_F(LogFile, AppendsLinesCreatingTheLogsFolder) {
  // Each call appends the text plus one line feed and creates dir_/logs on the way; inner line
  // feeds are kept and an empty text gives an empty line.
  append_log_line_in(dir_, "velta-host.log", "first");
  append_log_line_in(dir_, "velta-host.log", "two\nlines");
  append_log_line_in(dir_, "velta-host.log", "");
  EXPECT_EQ(read(dir_ / "logs" / "velta-host.log"), "first\ntwo\nlines\n\n");
}

// The logs hold document names and backend output: the folder and the files
// it creates are the owner's only, whatever the umask lets through.
TEST_F(LogFile, CreatesTheFolderAndFilesForTheOwnerOnly) {
  // The umask is restored straight after the two calls, before any ASSERT can return early and
  // leave it at 0.
  const mode_t old_umask = ::umask(0);
  append_log_line_in(dir_ / "data", "velta-host.log", "line");
  append_log_line_in(dir_ / "data", "sidecar-stderr.log", "line");
  ::umask(old_umask);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "data" / "logs").c_str(), &info), 0);
  // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits of st_mode.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  for (const char* name : {"velta-host.log", "sidecar-stderr.log"}) {
    ASSERT_EQ(::stat((dir_ / "data" / "logs" / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
  }
}

TEST_F(LogFile, RotatesOnlyAFileOverTwoMebibytes) {
  struct Case {
    std::uintmax_t size;
    bool rotates;
  };
  // Rotation happens only when the existing file is larger than kLogRotateBytes, and it happens
  // before the new line is written.
  for (const Case c : {Case{kLogRotateBytes - 1, false}, Case{kLogRotateBytes, false},
                       Case{kLogRotateBytes + 1, true}}) {
    // Each size starts from a fresh logs folder so an earlier case's rotation does not carry over.
    fs::remove_all(dir_ / "logs");
    fs::create_directories(dir_ / "logs");
    const fs::path log = dir_ / "logs" / "sidecar-stderr.log";
    const fs::path older = dir_ / "logs" / "sidecar-stderr.log.1";
    write(log, string(c.size, 'x'));
    write(older, "earlier generation");

    append_log_line_in(dir_, "sidecar-stderr.log", "next");

    if (c.rotates) {
      // The full file is renamed over ".1", so the earlier generation is dropped and the new file
      // holds only the new line.
      EXPECT_EQ(fs::file_size(older), c.size) << "the big file replaces the older generation";
      EXPECT_EQ(read(log), "next\n");
    } else {
      EXPECT_EQ(read(older), "earlier generation") << c.size;
      // Without rotation, "next" plus its line feed adds five bytes.
      EXPECT_EQ(fs::file_size(log), c.size + 5) << c.size;
    }
  }
}

// Writers running at the same moment (command tasks, the backend's output
// pumps) each land whole lines: no message runs into another's line feed.
TEST_F(LogFile, ConcurrentWritersLeaveEveryLineWhole) {
  // 8 writers times 400 lines gives 3200 distinct lines; the count and the set together catch both
  // lost lines and torn or merged ones.
  constexpr int kWriters = 8;
  constexpr int kLines = 400;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([this, w] {
      for (int i = 0; i < kLines; ++i)
        append_log_line_in(dir_, "velta-host.log", "writer " + std::to_string(w) + " -> " + std::to_string(i));
    });
  for (auto& writer : writers) writer.join();

  std::set<string> expected;
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kLines; ++i) expected.insert("writer " + std::to_string(w) + " -> " + std::to_string(i));
  std::ifstream in(dir_ / "logs" / "velta-host.log");
  std::set<string> seen;
  int count = 0;
  for (string line; std::getline(in, line); ++count) {
    EXPECT_TRUE(expected.count(line)) << "torn line: " << line;
    seen.insert(line);
  }
  EXPECT_EQ(count, kWriters * kLines);
  EXPECT_EQ(seen, expected);
}

// Many writers cross the size limit at the same moment: exactly one of them
// rotates the file. Since far less than the limit is written after it, a
// second rotation would have nothing to rotate; so ".1" is the whole earlier
// generation (its start-up line first, over the limit) and every line is
// found exactly once in the two files. A second rotation by a writer that
// saw the full file before the first one would put the new, short file
// over ".1" and lose the generation.
TEST_F(LogFile, WritersCrossingTheLimitTogetherRotateOnce) {
  constexpr int kWriters = 16;
  constexpr int kLines = 100;
  // Repeated rounds give the race more chances to show a double rotation.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(dir_ / "logs");
    fs::create_directories(dir_ / "logs");
    const fs::path log = dir_ / "logs" / "velta-host.log";
    const fs::path older = dir_ / "logs" / "velta-host.log.1";
    const string start = "start-up line\n";
    // The 14-byte start line, limit minus 15 x's and a line feed total exactly kLogRotateBytes,
    // which is not yet over the limit. The first appended line lands in the old file and a later
    // append rotates it.
    write(log, start + string(kLogRotateBytes - start.size() - 1, 'x') + "\n");  // exactly at the limit

    // Each writer counts down, then spins until all have arrived, so the appends start as close
    // together as the threads allow.
    std::atomic<int> waiting{kWriters};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        for (int i = 0; i < kLines; ++i)
          append_log_line_in(dir_, "velta-host.log", "writer " + std::to_string(w) + " -> " + std::to_string(i));
      });
    for (auto& writer : writers) writer.join();

    const string rotated = read(older);
    // The rotated file exceeds the limit because at least one appended line landed in it before
    // the rotation.
    ASSERT_GT(rotated.size(), kLogRotateBytes) << "the rotated file is a full generation";
    EXPECT_TRUE(rotated.starts_with(start + "xxx")) << "and begins with the earlier generation's first line";
    std::map<string, int> seen;
    // Lines are counted across both generations, so a line lost or written twice shows up as a
    // count other than one.
    for (const string& text : {rotated, read(log)}) {
      std::istringstream in(text);
      for (string line; std::getline(in, line);) ++seen[line];
    }
    EXPECT_EQ(seen["start-up line"], 1);
    for (int w = 0; w < kWriters; ++w)
      for (int i = 0; i < kLines; ++i) {
        const string line = "writer " + std::to_string(w) + " -> " + std::to_string(i);
        // ASSERT stops at the first miscount so one lost generation does not flood the output.
        ASSERT_EQ(seen[line], 1) << line;
      }
  }
}

TEST_F(LogFile, UnwritableLogsFolderLosesOnlyTheLine) {
  // A plain file where the data folder should be makes creating the logs folder fail.
  write(dir_ / "plain-file", "");
  append_log_line_in(dir_ / "plain-file", "velta-host.log", "lost");  // must not throw
  EXPECT_FALSE(fs::exists(dir_ / "plain-file" / "logs"));
}

TEST_F(LogFile, HostLogPrintsAndAppends) {
  const string data_dir = (dir_ / "data").string();
  // The regex matches the child's standard error: exactly one line with the "[velta] " prefix.
  EXPECT_EXIT(
      {
        ::setenv("VESKOR_DATA_DIR", data_dir.c_str(), 1);
        host_log("Frontend boot beacon received");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[velta\\] Frontend boot beacon received\n$");
  // The file is read in the parent after the child exits and holds the message without the prefix.
  EXPECT_EQ(read(dir_ / "data" / "logs" / "velta-host.log"), "Frontend boot beacon received\n");
}

TEST_F(LogFile, HostLogStillPrintsWhenTheLogsFolderCannotBeMade) {
  write(dir_ / "plain-file", "");
  const string data_dir = (dir_ / "plain-file" / "data").string();
  EXPECT_EXIT(
      {
        ::setenv("VESKOR_DATA_DIR", data_dir.c_str(), 1);
        host_log("still printed");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[velta\\] still printed\n$");
}

using FileHelpers = TempDir;

TEST_F(FileHelpers, WriteWholeFileCreatesAndTruncates) {
  const fs::path file = dir_ / "out.bin";
  // The explicit length keeps the embedded NUL and the 0xFF byte, so the check proves bytes are
  // written unchanged.
  const string bytes("a\0b\xFF", 4);
  // write_whole_file answers a std::error_code that is empty on success, so EXPECT_FALSE means it
  // worked.
  EXPECT_FALSE(write_whole_file(file, bytes));
  EXPECT_EQ(read(file), bytes);

  ::chmod(file.c_str(), 0600);
  // The mode was set to 0600 just before this rewrite, so the check below can tell that truncating
  // kept it.
  EXPECT_FALSE(write_whole_file(file, std::string_view("z")));
  EXPECT_EQ(read(file), "z");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << "an existing file keeps its mode";

  const std::vector<std::uint8_t> raw = {1, 2, 3};
  EXPECT_FALSE(write_whole_file(file, std::span<const std::uint8_t>(raw)));
  EXPECT_EQ(read(file), "\x01\x02\x03");
}

TEST_F(FileHelpers, WriteWholeFileAnswersTheSystemError) {
  // A missing parent folder is not created; the failure is returned as an error code rather than
  // thrown.
  const std::error_code error = write_whole_file(dir_ / "missing" / "out", std::string_view("x"));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(FileHelpers, RenameReplacesTheDestination) {
  write(dir_ / "from", "new");
  write(dir_ / "to", "old");
  EXPECT_FALSE(rename_path(dir_ / "from", dir_ / "to"));
  EXPECT_EQ(read(dir_ / "to"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "from"));
  // The source is gone after the first rename, so the repeat answers no_such_file_or_directory.
  EXPECT_EQ(rename_path(dir_ / "from", dir_ / "to"), std::errc::no_such_file_or_directory);
}

TEST(UnixTime, WholeSecondsSinceTheEpochAndZeroBefore) {
  using std::chrono::milliseconds;
  using std::chrono::system_clock;
  const system_clock::time_point epoch{};
  // Times before the epoch give 0 instead of a negative count; later times are truncated to whole
  // seconds, e.g. 1999 ms gives 1.
  EXPECT_EQ(unix_secs_at(epoch - milliseconds(1)), 0u);
  EXPECT_EQ(unix_secs_at(epoch - std::chrono::hours(24 * 365)), 0u);
  EXPECT_EQ(unix_secs_at(epoch + milliseconds(1999)), 1u);
  EXPECT_EQ(unix_secs_at(epoch + std::chrono::seconds(1000000019)), 1000000019u);

  // The value is read after time(), so it can equal that second or the next if the clock ticked in
  // between.
  const auto before = static_cast<std::uint64_t>(::time(nullptr));
  const std::uint64_t now = unix_now_secs();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 1);
}

}  // namespace
}  // namespace veskor
