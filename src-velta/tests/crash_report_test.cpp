/*
 * Tests the crash report module from its string helpers up to the panic hook: truncation and path
 * cutting, the compact JSON text, the description of how a child process ended, and the store that
 * write_crash_report_in fills under a data folder. The ReportStore fixture gives each test a fresh
 * temporary data folder whose crash-reports subfolder exists only after opt_in, and clears the
 * reporting switch before and after each test. PanicHook builds on it: its death tests panic in a
 * forked child that points VESKOR_DATA_DIR at the fixture's folder, and the parent then inspects
 * the files the child left behind.
 */
#include "crash/crash_report.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <source_location>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "crash/panic_report.hpp"
#include "lib/panic_hook.hpp"

namespace veskor {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::string;

// Reads the file in binary mode so the text can be compared byte for byte with the expected JSON.
string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Includes dot files, folders and links; sorting lets tests index by position, and since report
// names begin with a ten-digit time, name order is time order.
std::vector<string> names_in(const fs::path& folder) {
  std::vector<string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The match is case-sensitive and on the whole suffix, so "x.JSON" and "y.json.tmp" are left out,
// and the bare name ".json" is excluded too.
std::vector<string> report_names(const fs::path& folder) {
  std::vector<string> reports;
  for (const string& name : names_in(folder)) {
    if (name.ends_with(".json") && name != ".json") reports.push_back(name);
  }
  return reports;
}

// A fixed report for tests where only the number or place of files matters.
CrashReport sample_report() { return host_panic_report("1.0.10", "src/x.cpp", 7, "main", 120); }

TEST(TruncateChars, CountsUnicodeScalarValues) {
  struct Case {
    string text;
    std::size_t n;
    string expected;
  } cases[] = {
      {"abc", 2, "ab"},         {"ab", 5, "ab"},           {"", 3, ""},
      {"abc", 0, ""},           {"\u00E4\u00F6\u00FC", 2, "\u00E4\u00F6"},
      {"a\U0001F600b", 2, "a\U0001F600"},                  {string(100, 't'), 64, string(64, 't')},
  };
  // Lengths count code points, not bytes: "a\U0001F600b" cut to 2 keeps the four-byte emoji whole,
  // and a limit above the length returns the text unchanged.
  for (const auto& c : cases) EXPECT_EQ(truncate_chars(c.text, c.n), c.expected) << c.text;
}

TEST(SanitizePanicPath, KeepsOnlyTheProjectRelativeTail) {
  const std::pair<string, string> cases[] = {
      {"./src/./x", "src/x"},
      {"", "<unknown>"},
      {"./.", "<unknown>"},
      {"///", "<unknown>"},
      {"../../a", "../a"},
      {"/home/u/app/src-velta/src/net/io", "src/net/io"},
      {"/home/u/app/src-velta/build", "src-velta/build"},
      {"C:\\work\\tool\\main", "tool/main"},
      {"a/b/c", "b/c"},
      {"lib", "lib"},
      {"/usr/include/c++/12/bits/stl_vector.h", "bits/stl_vector.h"},
      {"x:", "<unknown>"},
      {"/a/srcs/src2/f", "src2/f"},
      {"/p/src/" + string(300, 'n'), "src/" + string(252, 'n')},
  };
  // As the cases show, "." and empty parts are dropped, '\\' is read as a separator and written as
  // '/', the tail starts at the last component named "src" or "src-velta", without one only the
  // last two components stay, a path with nothing usable gives "<unknown>", and the result is cut
  // to 256 characters (4 + 252 in the last case).
  for (const auto& [path, expected] : cases) EXPECT_EQ(sanitize_panic_path(path), expected) << path;
}

TEST(CrashReportJson, HostPanicReportIsCompactWithKeysAscending) {
  const CrashReport report =
      host_panic_report("1.0.10", "/home/u/app/src-velta/src/lib/x.cpp", 42, "main", 1000000019);
  // Keys come out sorted with no whitespace, and created_at is floored to the minute: 1000000019 -
  // 1000000019 % 60 = 999999960. The expected text fixes arch and os to those of an x86_64 Linux
  // host.
  EXPECT_EQ(crash_report_file_text(report),
            R"({"attempts":0,"report":{"app_version":"1.0.10","arch":"x86_64",)"
            R"("context":{"thread":"main"},"created_at":999999960,"error_code":"host_panic",)"
            R"("frames":[{"file":"src/lib/x.cpp","function":"panic","line":42}],"os":"linux",)"
            R"("schema":"veskor-crash-report/2","source":"host"}})");
}

TEST(CrashReportJson, CutsLongTextsAndEscapesOnlyWhatJsonRequires) {
  const CrashReport report =
      host_panic_report(string(40, 'v'), "f", 1, "q\"b\\s/\x01\u00FC" + string(100, 'n'), 59);
  // The version is cut to 32 characters and created_at 59 floors to 0; the thread name's first
  // eight characters (q, quote, b, backslash, s, slash, \x01, u-umlaut) plus 56 'n' make 64
  // characters.
  const json parsed = json::parse(crash_report_file_text(report))["report"];
  EXPECT_EQ(parsed["app_version"], string(32, 'v'));
  EXPECT_EQ(parsed["created_at"], 0);
  EXPECT_EQ(parsed["context"]["thread"].get<string>().size(), 64u + 1u) << "u-umlaut is two bytes";
  // Only the quote, the backslash and the control byte are escaped; '/' and the non-ASCII
  // character are written raw.
  EXPECT_NE(crash_report_file_text(report).find(R"("q\"b\\s/\u0001)" "\u00FC" "nn"),
            string::npos);
}

TEST(BackendExit, ReportsHowTheProcessEnded) {
  const auto ended = [](auto&& child_body) {
    // Each child body ends the process itself, so the child never returns into the test.
    const pid_t pid = ::fork();
    if (pid == 0) child_body();
    int status = 0;
    ::waitpid(pid, &status, 0);
    return process_exit_from_wait_status(status);
  };
  const ProcessExit clean = ended([] { ::_exit(0); });
  const ProcessExit failed = ended([] { ::_exit(3); });
  const ProcessExit killed = ended([] { ::raise(SIGKILL); });
  // Built by hand rather than forked: 0x80 is the core-dump flag in a Linux wait status, and
  // SIGRTMIN + 6 has no name, so only its number is printed.
  const ProcessExit dumped = process_exit_from_wait_status(SIGSEGV | 0x80);
  const ProcessExit realtime = process_exit_from_wait_status(SIGRTMIN + 6);

  EXPECT_EQ(exit_status_text(clean), "exit status: 0");
  EXPECT_EQ(exit_status_text(failed), "exit status: 3");
  EXPECT_EQ(exit_status_text(killed), "signal: 9 (SIGKILL)");
  EXPECT_EQ(exit_status_text(dumped), "signal: 11 (SIGSEGV) (core dumped)");
  EXPECT_EQ(exit_status_text(realtime), "signal: " + std::to_string(SIGRTMIN + 6));

  const json zero = crash_report_json(backend_died_report("1.0.10", clean, 7, 1000000019));
  EXPECT_EQ(zero["error_code"], "host_sidecar_died");
  EXPECT_EQ(zero["frames"], json::array());
  // A normal exit fills exit_code and leaves signal null; the killed case below does the reverse.
  EXPECT_EQ(zero["context"].dump(), R"({"exit_code":0,"signal":null,"uptime_secs":7})");
  const json kill = crash_report_json(backend_died_report("1.0.10", killed, 0, 0));
  EXPECT_EQ(kill["context"].dump(), R"({"exit_code":null,"signal":9,"uptime_secs":0})");

  const auto start = std::chrono::steady_clock::now();
  // Whole seconds are floored (5999 ms gives 5), and an end earlier than the start gives 0 rather
  // than wrapping.
  EXPECT_EQ(uptime_secs(start, start + std::chrono::milliseconds(5999)), 5u);
  EXPECT_EQ(uptime_secs(start, start - std::chrono::seconds(3)), 0u);
}

TEST(CrashAppVersion, FirstValueWinsAndUnsetIsUnknown) {
  // Runs in a death-test child so the process-wide version set here never reaches the other tests:
  // the first set succeeds, the second returns false and changes nothing.
  EXPECT_EXIT(
      {
        const bool ok = crash_app_version() == "unknown" && set_crash_app_version("1.0.10") &&
                        !set_crash_app_version("2.0.0") && crash_app_version() == "1.0.10";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

class ReportStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the array must be writable.
    char pattern[] = "/tmp/crash-report-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    data_dir_ = pattern;
    folder_ = data_dir_ / "crash-reports";
    ::unsetenv("VESKOR_CRASH_REPORTING_SURFACE");
  }
  void TearDown() override {
    ::unsetenv("VESKOR_CRASH_REPORTING_SURFACE");
    fs::remove_all(data_dir_);
  }
  // An empty .enabled file is the opt-in marker; without it nothing is written.
  void opt_in() {
    fs::create_directories(folder_);
    std::ofstream(folder_ / ".enabled");
  }

  fs::path data_dir_;
  fs::path folder_;
};

TEST_F(ReportStore, OnlyTheExactValueZeroSwitchesReportingOff) {
  opt_in();
  const std::pair<const char*, std::size_t> cases[] = {
      {nullptr, 1}, {"0", 0}, {"00", 1}, {"false", 1}, {" 0", 1}, {"", 1},
  };
  // Earlier reports are removed each round so the count reflects only this write; only the exact
  // value "0" suppresses it, while unset, "00", "false", " 0" and "" all write one report.
  for (const auto& [value, written] : cases) {
    for (const string& name : report_names(folder_)) fs::remove(folder_ / name);
    if (value) ::setenv("VESKOR_CRASH_REPORTING_SURFACE", value, 1);
    else ::unsetenv("VESKOR_CRASH_REPORTING_SURFACE");
    write_crash_report_in(data_dir_, sample_report(), 1000);
    EXPECT_EQ(report_names(folder_).size(), written) << (value ? value : "(unset)");
  }
}

TEST_F(ReportStore, WritesOnlyWithARegularMarkerFile) {
  // With no folder the writer neither creates it nor writes anything.
  write_crash_report_in(data_dir_, sample_report(), 1000);
  EXPECT_FALSE(fs::exists(folder_)) << "the folder is never created";

  // The marker must be a regular file or a link that resolves to one; a folder or a dangling link
  // counts as absent.
  fs::create_directories(folder_ / ".enabled");
  write_crash_report_in(data_dir_, sample_report(), 1000);
  EXPECT_TRUE(report_names(folder_).empty()) << "a folder is no marker";

  fs::remove(folder_ / ".enabled");
  fs::create_symlink(folder_ / "gone", folder_ / ".enabled");
  write_crash_report_in(data_dir_, sample_report(), 1000);
  EXPECT_TRUE(report_names(folder_).empty()) << "a dangling link is no marker";

  std::ofstream(folder_ / "gone");
  write_crash_report_in(data_dir_, sample_report(), 1000);
  EXPECT_EQ(report_names(folder_).size(), 1u) << "a link to a regular file is a marker";
}

TEST_F(ReportStore, KeepsTheNewest24ReportsBeforeAddingOne) {
  opt_in();
  // Thirty reports with times 10 to 39 exceed the limit; trimming to 24 before the write removes
  // times 10 to 15, and adding one leaves 25.
  for (int i = 0; i < 30; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "00000000%02d-host-0000000%d.json", 10 + i, i % 10);
    std::ofstream(folder_ / name) << "{}";
  }
  std::ofstream(folder_ / "x.JSON");
  std::ofstream(folder_ / "y.json.tmp");
  std::ofstream(folder_ / ".json");

  // Files without the exact ".json" extension and the marker are neither counted nor deleted.
  write_crash_report_in(data_dir_, sample_report(), 2000000000);

  const std::vector<string> reports = report_names(folder_);
  ASSERT_EQ(reports.size(), 25u);
  EXPECT_EQ(reports.front(), "0000000016-host-00000006.json") << "the six smallest names went";
  EXPECT_TRUE(reports.back().starts_with("2000000000-host-"));
  EXPECT_TRUE(fs::exists(folder_ / "x.JSON"));
  EXPECT_TRUE(fs::exists(folder_ / "y.json.tmp"));
  EXPECT_TRUE(fs::exists(folder_ / ".json")) << "a dot file has no extension";
  EXPECT_TRUE(fs::exists(folder_ / ".enabled"));
}

TEST_F(ReportStore, NamesTheFileByUnflooredTimeAndRandomSuffix) {
  opt_in();
  const CrashReport report = host_panic_report("1.0.10", "src/x.cpp", 7, "main", 1000000019);
  // The same second twice still gives two files because each name gets an 8-hex-digit random
  // suffix; time 42 is zero-padded to ten digits.
  write_crash_report_in(data_dir_, report, 1000000019);
  write_crash_report_in(data_dir_, report, 1000000019);
  write_crash_report_in(data_dir_, report, 42);

  const std::vector<string> names = names_in(folder_);
  // names[0] is ".enabled", since '.' sorts before the digits.
  ASSERT_EQ(names.size(), 4u) << "three reports and the marker, no temporary file left";
  EXPECT_TRUE(std::regex_match(names[1], std::regex("0000000042-host-[0-9a-f]{8}\\.json")));
  EXPECT_TRUE(std::regex_match(names[2], std::regex("1000000019-host-[0-9a-f]{8}\\.json")));
  EXPECT_TRUE(std::regex_match(names[3], std::regex("1000000019-host-[0-9a-f]{8}\\.json")));
  EXPECT_NE(names[2], names[3]);

  const string text = read(folder_ / names[2]);
  EXPECT_EQ(text, crash_report_file_text(report)) << "no line break at the end";
  // The file name keeps the exact second while created_at inside is floored to the minute.
  EXPECT_EQ(json::parse(text)["report"]["created_at"], 999999960);
}

TEST_F(ReportStore, InvalidUtf8IsReplacedNotDropped) {
  opt_in();
  // The lone 0xFF byte becomes U+FFFD (EF BF BD) instead of being removed.
  write_crash_report_in(data_dir_, host_panic_report("1.0.10", "f", 1, "bad\xFF", 60), 60);
  const std::vector<string> reports = report_names(folder_);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(json::parse(read(folder_ / reports[0]))["report"]["context"]["thread"], "bad\xEF\xBF\xBD");
}

TEST_F(ReportStore, RefusesAFolderThatIsALink) {
  fs::path elsewhere = data_dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / ".enabled");
  // The crash-reports path is a link to a folder that holds a valid marker, yet nothing may be
  // written there.
  fs::create_directory_symlink(elsewhere, folder_);
  write_crash_report_in(data_dir_, sample_report(), 1000);
  EXPECT_EQ(names_in(elsewhere), std::vector<string>{".enabled"});
}

TEST_F(ReportStore, TrimsOnlyRegularFiles) {
  opt_in();
  for (int i = 0; i < 25; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "00000001%02d-host-00000000.json", i);
    std::ofstream(folder_ / name) << "{}";
  }
  // Older by name, but not report files: never counted, never deleted.
  fs::create_directory(folder_ / "0000000000-host-folder.json");
  // Neither the folder nor the link counts as a report: of the 25 regular files only the oldest,
  // 0000000100, is trimmed, which also leaves the link dangling.
  fs::create_symlink(folder_ / "0000000100-host-00000000.json", folder_ / "0000000001-host-link.json");

  write_crash_report_in(data_dir_, sample_report(), 2000000000);

  EXPECT_TRUE(fs::is_directory(folder_ / "0000000000-host-folder.json"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "0000000001-host-link.json"));
  EXPECT_FALSE(fs::exists(folder_ / "0000000100-host-00000000.json")) << "the oldest regular report went";
  EXPECT_TRUE(fs::exists(folder_ / "0000000101-host-00000000.json"));
}

// --- the panic hook -------------------------------------------------------

TEST(ThreadReportName, OwnNameElseMainOrUnnamed) {
  // An empty own name or one equal to the second argument means "main" on the main thread and
  // "unnamed" elsewhere; any other name is used as it is.
  EXPECT_EQ(thread_report_name("", "app", true), "main");
  EXPECT_EQ(thread_report_name("app", "app", true), "main");
  EXPECT_EQ(thread_report_name("app", "app", false), "unnamed");
  EXPECT_EQ(thread_report_name("", "app", false), "unnamed");
  EXPECT_EQ(thread_report_name("worker-7", "app", false), "worker-7");
  EXPECT_EQ(thread_report_name("gtk-main", "app", true), "gtk-main");
  // A name cut inside a multi-byte character ends in U+FFFD.
  EXPECT_EQ(thread_report_name("n\xC3", "app", false), "n\uFFFD") << "cut multi-byte name";
}

class PanicHook : public ReportStore {
 protected:
  // Run in the child of a death test: reports go to this test's folder.
  void prepare_child() const {
    ::setenv("VESKOR_DATA_DIR", data_dir_.c_str(), 1);
    set_crash_app_version("1.0.10");
  }
  // Null unless exactly one report exists, so a missing or duplicate report fails the caller's
  // checks.
  json only_report() const {
    const std::vector<string> reports = report_names(folder_);
    if (reports.size() != 1) return nullptr;
    return json::parse(read(folder_ / reports.front()))["report"];
  }
};

TEST_F(PanicHook, DefaultHookPrintsAndAbortsWithoutReport) {
  opt_in();
  // Without install_report_host_panic, a panic only prints the thread, the location and the
  // message, then aborts.
  EXPECT_EXIT({ prepare_child(); host_panic("boom"); }, ::testing::KilledBySignal(SIGABRT),
              "thread 'main' panicked at .*crash_report_test\\.cpp:[0-9]+:\nboom\n");
  EXPECT_TRUE(report_names(folder_).empty());
}

TEST_F(PanicHook, ReportsLocationAndThreadThenRunsThePreviousHook) {
  opt_in();
  // Taken in the parent and passed into the panic, so the expected line number is known after the
  // child has died.
  const SourceLocation here = SourceLocation::current();
  const fs::path folder = folder_;
  EXPECT_EXIT(
      {
        prepare_child();
        set_panic_hook([folder](const PanicInfo& info) {
          // Printing the report count proves the report is already on disk when the previous hook
          // runs.
          std::fprintf(stderr, "previous hook: %s, reports: %zu\n", info.message.c_str(),
                       report_names(folder).size());
        });
        install_report_host_panic();
        host_panic("secret document text", here);
      },
      ::testing::KilledBySignal(SIGABRT), "previous hook: secret document text, reports: 1\n");

  const json report = only_report();
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["error_code"], "host_panic");
  EXPECT_EQ(report["app_version"], "1.0.10");
  EXPECT_EQ(report["context"], json({{"thread", "main"}}));
  EXPECT_EQ(report["frames"], json::parse(R"([{"file":"src-velta/tests/crash_report_test.cpp",)"
                                          R"("function":"panic","line":)" +
                                          std::to_string(here.line()) + "}]"));
  // The panic message goes to stderr through the previous hook but is never written into the
  // report.
  EXPECT_EQ(report.dump().find("secret"), string::npos) << "the message is never stored";
}

TEST_F(PanicHook, NamesTheThreadThatPanicked) {
  opt_in();
  const std::pair<const char*, const char*> cases[] = {{"worker-7", "worker-7"}, {"", "unnamed"}};
  // Each case panics in its own child, so names and installed hooks do not carry over between
  // cases.
  for (const auto& [set_name, reported] : cases) {
    for (const string& name : report_names(folder_)) fs::remove(folder_ / name);
    EXPECT_EXIT(
        {
          prepare_child();
          install_report_host_panic();
          std::thread([name = string(set_name)] {
            // The second case skips naming, leaving the thread unnamed.
            if (!name.empty()) pthread_setname_np(pthread_self(), name.c_str());
            host_panic("on a worker");
          }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "panicked at");
    EXPECT_EQ(only_report()["context"]["thread"], reported) << set_name;
  }
}

TEST_F(PanicHook, UncaughtExceptionIsReportedWithUnknownLocation) {
  opt_in();
  // An exception that escapes a thread still takes the panic path, with no source location
  // available.
  EXPECT_EXIT(
      {
        prepare_child();
        install_report_host_panic();
        std::thread([] { throw std::runtime_error("escaped the thread"); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "thread '<unnamed>' panicked:\nescaped the thread\n");
  EXPECT_EQ(only_report()["frames"], json::parse(R"([{"file":"<unknown>","function":"panic","line":0}])"));
}

TEST_F(PanicHook, SwitchedOffReportingStillEndsThePanic) {
  opt_in();
  // The switch is set before the hook is installed; the panic must still abort even though no
  // report is written.
  EXPECT_EXIT(
      {
        prepare_child();
        ::setenv("VESKOR_CRASH_REPORTING_SURFACE", "0", 1);
        install_report_host_panic();
        host_panic("boom");
      },
      ::testing::KilledBySignal(SIGABRT), "panicked at .*\nboom\n");
  EXPECT_TRUE(report_names(folder_).empty());
}

}  // namespace
}  // namespace veskor
