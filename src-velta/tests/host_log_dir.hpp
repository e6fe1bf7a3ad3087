#pragma once
// Gives a test process its own data directory, set before anything resolves
// it, and reads back the lines of the host log written there. Install from a
// test file with `testing::add_file_environment(__FILE__, new testing::HostLogDir)`.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_environment.hpp"
#include "lib/host_files.hpp"

namespace veskor::testing {

class HostLogDir : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/veskor-host-log-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir() = pattern;
    ::setenv("VESKOR_DATA_DIR", pattern, 1);
    ASSERT_EQ(host_data_dir(), dir()) << "the data directory was resolved before the test environment";
  }
  void TearDown() override { std::filesystem::remove_all(dir()); }

  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::ifstream in(dir() / "logs" / std::string(kHostLogFileName));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static long count(std::string_view line) {
    auto all = lines();
    return std::count(all.begin(), all.end(), line);
  }

 private:
  static std::filesystem::path& dir() {
    static std::filesystem::path path;
    return path;
  }
};

}  // namespace veskor::testing
