/*
 * Exercises the SQLite wrapper and the schema migrator on a database file in a temporary
 * directory. Each test opens a Connection on the same path and runs migrate with either the real
 * schema_migrations() list or small hand-made step arrays, then reads back schema_version, tables
 * and rows. Together the tests pin the migrator's rules: steps are numbered from one without gaps,
 * each step runs once from the recorded version, a failed step is rolled back and leaves the
 * version before it, and a file from a later schema is refused and left untouched. The last two
 * tests cover the new file's permissions and parameter binding.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "storage/database.hpp"
#include "storage/migrations.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend::storage {
namespace {

using testing::TempDir;

// Looks the table up in sqlite_master through a bound name; step() is true only when a row
// matched.
bool table_exists(Connection& connection, const std::string& name) {
  Statement query =
      connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  query.bind(1, name);
  return query.step();
}

class StoreMigrations : public ::testing::Test {
 protected:
  TempDir dir_;
  // Built after dir_ because members are initialized in declaration order, and it needs dir_'s
  // path.
  std::filesystem::path file_ = dir_.path() / "veskor.db";
};

TEST_F(StoreMigrations, NewFileGetsTheWholeSchemaAndReopeningKeepsData) {
  {
    Connection connection = Connection::open(file_);
    // A new file starts at version 0, and after migrating the version equals the number of steps.
    EXPECT_EQ(schema_version(connection), 0);
    migrate(connection, schema_migrations());
    EXPECT_EQ(schema_version(connection), static_cast<int>(schema_migrations().size()));
    for (const char* table : {"settings", "projects", "storage_key_check"}) {
      EXPECT_TRUE(table_exists(connection, table)) << table;
    }
    connection.prepare("INSERT INTO settings (key, value_json) VALUES (?1, ?2)")
        .bind(1, std::string_view("ui_language"))
        .bind(2, std::string_view("\"de\""))
        .run();
  }
  Connection reopened = Connection::open(file_);
  // Running migrate again on a current database must neither fail nor lose the row written before
  // reopening.
  migrate(reopened, schema_migrations());  // nothing left to do
  EXPECT_EQ(schema_version(reopened), static_cast<int>(schema_migrations().size()));
  Statement query = reopened.prepare("SELECT value_json FROM settings WHERE key = 'ui_language'");
  ASSERT_TRUE(query.step());
  EXPECT_EQ(query.column_text(0), "\"de\"");
}

TEST_F(StoreMigrations, StepsRunInOrderFromTheRecordedVersion) {
  const std::array<Migration, 2> first = {{
      {1, "CREATE TABLE a (x INTEGER) STRICT;"},
      {2, "INSERT INTO a VALUES (2);"},
  }};
  const std::array<Migration, 3> later = {{
      first[0],
      first[1],
      {3, "INSERT INTO a VALUES (3);"},
  }};
  Connection connection = Connection::open(file_);
  migrate(connection, first);
  // The second list repeats steps 1 and 2; starting from the recorded version 2, only step 3 runs,
  // so the table holds 2 and 3 rather than 2, 2, 3.
  migrate(connection, later);
  EXPECT_EQ(schema_version(connection), 3);
  Statement rows = connection.prepare("SELECT x FROM a ORDER BY rowid");
  std::vector<std::int64_t> values;
  while (rows.step()) values.push_back(rows.column_int64(0));
  EXPECT_EQ(values, (std::vector<std::int64_t>{2, 3})) << "each step ran once";
}

TEST_F(StoreMigrations, AFailingStepLeavesTheVersionBeforeIt) {
  const std::array<Migration, 2> steps = {{
      {1, "CREATE TABLE a (x INTEGER) STRICT;"},
      {2, "CREATE TABLE b (y INTEGER) STRICT; INSERT INTO missing VALUES (1);"},
  }};
  Connection connection = Connection::open(file_);
  // Step 2 creates b and then fails on a missing table; the version stays at 1 and b is gone, so a
  // step is applied as one unit.
  EXPECT_THROW(migrate(connection, steps), SqliteError);
  EXPECT_EQ(schema_version(connection), 1);
  EXPECT_TRUE(table_exists(connection, "a"));
  EXPECT_FALSE(table_exists(connection, "b")) << "the failed step was rolled back whole";
}

TEST_F(StoreMigrations, RefusesADatabaseOfALaterReleaseAndLeavesItAlone) {
  {
    Connection connection = Connection::open(file_);
    migrate(connection, schema_migrations());
    // Sets the recorded version beyond any known step, as a file written by a later schema would
    // have.
    connection.execute_fixed("PRAGMA user_version = 99");
  }
  Connection connection = Connection::open(file_);
  try {
    migrate(connection, schema_migrations());
    FAIL() << "a newer schema was accepted";
  } catch (const SqliteError& e) {
    // The error must mention a newer schema, and the version is still 99 afterwards.
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
  EXPECT_EQ(schema_version(connection), 99);
}

TEST_F(StoreMigrations, RefusesStepsThatAreNotNumberedOneByOne) {
  // Neither list is numbered one by one from 1; migrate throws before applying any step, which is
  // why the version is still 0.
  const std::array<Migration, 2> gap = {{{1, "SELECT 1;"}, {3, "SELECT 1;"}}};
  const std::array<Migration, 1> late_start = {{{2, "SELECT 1;"}}};
  Connection connection = Connection::open(file_);
  EXPECT_THROW(migrate(connection, gap), SqliteError);
  EXPECT_THROW(migrate(connection, late_start), SqliteError);
  EXPECT_EQ(schema_version(connection), 0);
}

TEST_F(StoreMigrations, NewDatabaseFileIsPrivateEvenWithAPermissiveUmask) {
  // With umask 0 nothing is masked from a new file's mode, yet the database file must still come
  // out readable and writable by its owner only.
  const mode_t previous = umask(0);
  { Connection connection = Connection::open(file_); }
  // Restored at once so that the rest of the process keeps its usual mask.
  umask(previous);
  struct stat info {};
  ASSERT_EQ(stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StoreMigrations, BoundValuesAreNeverReadAsSql) {
  Connection connection = Connection::open(file_);
  migrate(connection, schema_migrations());
  // A value shaped like an SQL statement; bound as a parameter, it is stored as plain text, the
  // table survives, and the same bound text finds the row.
  const std::string hostile = "x'); DROP TABLE settings; --";
  connection.prepare("INSERT INTO settings (key, value_json) VALUES (?1, ?2)")
      .bind(1, hostile)
      .bind(2, hostile)
      .run();
  EXPECT_TRUE(table_exists(connection, "settings"));
  Statement query = connection.prepare("SELECT value_json FROM settings WHERE key = ?1");
  query.bind(1, hostile);
  ASSERT_TRUE(query.step());
  EXPECT_EQ(query.column_text(0), hostile);
}

}  // namespace
}  // namespace veskor::backend::storage
