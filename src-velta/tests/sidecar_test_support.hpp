#pragma once
// Shared helpers of the backend supervisor tests: scratch folders, scripted
// fake backends, and a capture of this process's standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_environment.hpp"

#include "lib/host_files.hpp"

namespace veskor::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/veskor-sidecar-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

  // An executable /bin/sh script with the given body.
  std::filesystem::path script(const std::string& name, const std::string& body) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Sends everything this process writes to standard error into a file while
// it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(file_.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrCapture() { restore(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // What was written so far.
  std::string text() const {
    std::fflush(stderr);
    return read_text(file_.path());
  }

  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }

 private:
  struct File {
    std::filesystem::path path() const { return dir.path() / "stderr.txt"; }
    ScratchDir dir;
  } file_;
  int saved_ = -1;
};

// Gives the test process a data directory of its own before anything
// resolves it; the host log, the backend logs, the pid file and crash
// reports land there. Install from a test file with
// `testing::add_file_environment(__FILE__, new testing::PrivateDataDir)`.
class PrivateDataDir : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/veskor-sidecar-data-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ::setenv("VESKOR_DATA_DIR", pattern, 1);
    ASSERT_EQ(host_data_dir(), dir_) << "the data directory was resolved before the test environment";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::filesystem::path dir_;
};

// Removes the host's log folder before a case. The output of a backend the
// case before stopped may still be draining into the host log as the folder
// goes ("Directory not empty"): the removal is tried again until it holds.
inline void remove_host_logs() {
  const std::filesystem::path logs = host_data_dir() / "logs";
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::error_code failed;
    std::filesystem::remove_all(logs, failed);
    if (!failed) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the host log folder could not be removed: " << logs;
}

inline std::vector<std::string> host_log_lines() {
  return read_lines(host_data_dir() / "logs" / std::string(kHostLogFileName));
}

inline bool host_log_has(const std::string& line) {
  for (const auto& logged : host_log_lines()) {
    if (logged == line) return true;
  }
  return false;
}

inline bool host_log_mentions(const std::string& part) {
  for (const auto& logged : host_log_lines()) {
    if (logged.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace veskor::testing
