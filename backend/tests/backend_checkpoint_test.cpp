// Committed changes reach the database file itself, not only its write-ahead
// log, shortly after their commit and without a further one, so a copy of the
// file alone is complete; deferred commits wait for the next plain one, and a
// truncating checkpoint empties the log while background checkpoints run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "storage/deferred_checkpoint.hpp"
#include "storage/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend::storage {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

class Checkpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_.emplace(Connection::open(file_));
    connection_->execute_fixed("CREATE TABLE notes (text TEXT)");
  }

  void insert(const std::string& text) {
    Transaction transaction(*connection_);
    connection_->prepare("INSERT INTO notes (text) VALUES (?1)").bind(1, text).run();
    transaction.commit();
  }

  bool file_holds(const std::filesystem::path& file, const std::string& needle) const {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(needle) != std::string::npos;
  }
  bool database_holds(const std::string& needle) const { return file_holds(file_, needle); }

  TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "veskor.db";
  std::filesystem::path log_ = dir_.path() / "veskor.db-wal";
  std::optional<Connection> connection_;
};

TEST_F(Checkpoints, ACommitReachesTheDatabaseFileShortlyAfterWithoutAnotherCommit) {
  insert("Marker Quellenstein");
  // Looked at without touching the connection again; the file is polled for a
  // generous while so a loaded machine does not fail the test.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!database_holds("Marker Quellenstein") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(database_holds("Marker Quellenstein"));
  EXPECT_TRUE(std::filesystem::exists(log_)) << "the connection is still open, its log in use";
}

TEST_F(Checkpoints, WaitingForTheCheckpointCopiesManyCommits) {
  for (int i = 0; i < 50; ++i) insert("Note number " + std::to_string(i) + ".");
  connection_->wait_for_checkpoint();
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(database_holds("Note number " + std::to_string(i) + ".")) << i;
  }
}

TEST_F(Checkpoints, ADeferredCommitWaitsForTheNextPlainOne) {
  connection_->wait_for_checkpoint();  // the table's creation is copied first
  {
    DeferredCheckpoint deferred;
    insert("Deferred Wellenreiter");
  }
  connection_->wait_for_checkpoint();
  EXPECT_FALSE(database_holds("Deferred Wellenreiter"));
  insert("Plain Sonnentau");
  connection_->wait_for_checkpoint();
  EXPECT_TRUE(database_holds("Deferred Wellenreiter"));
  EXPECT_TRUE(database_holds("Plain Sonnentau"));
}

TEST_F(Checkpoints, TruncatingEmptiesTheLogWhileBackgroundCheckpointsRun) {
  for (int round = 0; round < 20; ++round) {
    insert("Round " + std::to_string(round));
    connection_->checkpoint_and_truncate_log();
    EXPECT_EQ(std::filesystem::file_size(log_), 0u) << round;
    EXPECT_TRUE(database_holds("Round " + std::to_string(round))) << round;
  }
}

TEST_F(Checkpoints, ClosingLeavesEveryCommitInTheFileAlone) {
  insert("Last words");
  connection_.reset();
  EXPECT_TRUE(database_holds("Last words"));
  EXPECT_FALSE(std::filesystem::exists(log_));
}

}  // namespace
}  // namespace veskor::backend::storage
