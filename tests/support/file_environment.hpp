#pragma once
// A global test environment for the tests of one file. A folder's test files
// share one program, and CTest runs each test case in a process of its own:
// what one file's tests need before anything else runs (a data directory of
// their own, an unreachable session bus) must not reach the tests of another
// file. The environment runs only when the run selects a test of its file.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace veskor::testing {

class FileEnvironment : public ::testing::Environment {
 public:
  FileEnvironment(const char* file, ::testing::Environment* environment)
      : file_(file), environment_(environment) {}

  void SetUp() override {
    active_ = runs_a_test_of_file();
    if (active_) environment_->SetUp();
  }
  void TearDown() override {
    if (active_) environment_->TearDown();
  }

 private:
  bool runs_a_test_of_file() const {
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
      const auto* suite = unit->GetTestSuite(i);
      for (int j = 0; j < suite->total_test_count(); ++j) {
        const auto* test = suite->GetTestInfo(j);
        if (test->should_run() && std::string_view(test->file()) == file_) return true;
      }
    }
    return false;
  }

  std::string_view file_;
  std::unique_ptr<::testing::Environment> environment_;
  bool active_ = false;
};

// Installs `environment` (taken over) for the tests of `file`, the caller's
// __FILE__.
inline ::testing::Environment* add_file_environment(const char* file, ::testing::Environment* environment) {
  return ::testing::AddGlobalTestEnvironment(new FileEnvironment(file, environment));
}

}  // namespace veskor::testing
