// The statements a connection keeps between uses: a kept statement starts
// over unbound and reset, so it neither answers old values nor holds the
// database open, and one that outlives its connection ends cleanly.
#include <gtest/gtest.h>

#include <optional>

#include "storage/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend::storage {
namespace {

using testing::TempDir;

class StatementCache : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_.emplace(Connection::open(dir_.path() / "veskor.db"));
    connection_->execute_fixed("CREATE TABLE t (x INTEGER)");
    for (std::int64_t x : {1, 2, 3}) connection_->prepare("INSERT INTO t (x) VALUES (?1)").bind(1, x).run();
  }
  TempDir dir_;
  std::optional<Connection> connection_;
};

TEST_F(StatementCache, AKeptStatementStartsUnbound) {
  {
    Statement first = connection_->prepare("SELECT ?1");
    first.bind(1, std::int64_t{7});
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.column_int64(0), 7);
  }
  Statement again = connection_->prepare("SELECT ?1");
  ASSERT_TRUE(again.step());
  EXPECT_TRUE(again.column_is_null(0)) << "the binding of the earlier use must be gone";
}

TEST_F(StatementCache, AStatementLeftMidwayIsResetAndRunsFromTheStart) {
  {
    Statement rows = connection_->prepare("SELECT x FROM t ORDER BY x");
    ASSERT_TRUE(rows.step());  // left on its first row
  }
  // A statement still in progress would make VACUUM fail.
  EXPECT_NO_THROW(connection_->execute_fixed("VACUUM"));
  Statement rows = connection_->prepare("SELECT x FROM t ORDER BY x");
  std::vector<std::int64_t> seen;
  while (rows.step()) seen.push_back(rows.column_int64(0));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(StatementCache, TheSameTextTwiceAtOnceGetsTwoStatements) {
  Statement outer = connection_->prepare("SELECT x FROM t ORDER BY x");
  ASSERT_TRUE(outer.step());
  Statement inner = connection_->prepare("SELECT x FROM t ORDER BY x");
  ASSERT_TRUE(inner.step());
  ASSERT_TRUE(inner.step());
  EXPECT_EQ(inner.column_int64(0), 2);
  EXPECT_EQ(outer.column_int64(0), 1);
}

TEST_F(StatementCache, AFailedStepLeavesTheStatementUsable) {
  connection_->execute_fixed("CREATE TABLE u (x INTEGER UNIQUE)");
  connection_->prepare("INSERT INTO u (x) VALUES (?1)").bind(1, std::int64_t{1}).run();
  EXPECT_THROW(connection_->prepare("INSERT INTO u (x) VALUES (?1)").bind(1, std::int64_t{1}).run(),
               SqliteError);
  EXPECT_NO_THROW(connection_->prepare("INSERT INTO u (x) VALUES (?1)").bind(1, std::int64_t{2}).run());
}

TEST_F(StatementCache, AStatementMayOutliveItsConnection) {
  std::optional<Statement> late;
  late.emplace(connection_->prepare("SELECT x FROM t"));
  connection_.reset();
  late.reset();  // finalized, not kept in a cache that is gone
  // The file was let go: another connection writes to it.
  Connection again = Connection::open(dir_.path() / "veskor.db");
  again.prepare("INSERT INTO t (x) VALUES (4)").run();
  EXPECT_EQ(again.changes(), 1);
}

}  // namespace
}  // namespace veskor::backend::storage
