// The launcher chain: argument vectors exactly as given, no shell, and the
// next launcher when one is missing.
#include "velta/plugins/opener_plugin.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace velta {
namespace {

// Each test runs with PATH set to a fresh temp folder alone, so OpenerPlugin finds only the
// launchers the test installs. TearDown restores PATH and removes the folder.
class FakeLaunchers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velta-opener-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    if (const char* p = std::getenv("PATH")) saved_path_ = p;
    ::setenv("PATH", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A launcher that writes its arguments, one per line, to "<name>.args".
  void install(const std::string& name) {
    auto script = dir_ / name;
    // The script writes its arguments to a temporary name and then moves it into place, so
    // recorded() never reads a half-written file.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir_.string() << "/"
                          << name << ".args.tmp\"\n/bin/mv \"" << dir_.string() << "/" << name << ".args.tmp\" \""
                          << dir_.string() << "/" << name << ".args\"\n";
    ::chmod(script.c_str(), 0755);
  }

  // Polls up to 200 times at 25 ms, about five seconds, because open may return before the
  // launched script has run. If the file never appears, the result is an empty string.
  std::string recorded(const std::string& name) {
    auto file = dir_ / (name + ".args");
    for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  std::string saved_path_;
};

TEST_F(FakeLaunchers, TargetIsOneArgumentWhateverItHolds) {
  install("xdg-open");
  OpenerPlugin opener;
  // Spaces, quotes and shell metacharacters must reach the launcher as one unchanged argument. The
  // absent 'pwned' file shows that no shell evaluated them.
  const std::string target = "https://veskor.app/a b;$(touch pwned)`id`'\"|&";
  ASSERT_TRUE(opener.open(target));
  EXPECT_EQ(recorded("xdg-open"), target + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// With only gio installed, the launcher is called as 'gio open <target>'.
TEST_F(FakeLaunchers, FallsBackAlongTheChain) {
  install("gio");
  OpenerPlugin opener;
  ASSERT_TRUE(opener.open("/home/user/.veskor/logs"));
  EXPECT_EQ(recorded("gio"), "open\n/home/user/.veskor/logs\n");
}

TEST_F(FakeLaunchers, NoLauncherMeansFailure) {
  OpenerPlugin opener;
  EXPECT_FALSE(opener.open("https://veskor.app/"));
}

}  // namespace
}  // namespace velta
