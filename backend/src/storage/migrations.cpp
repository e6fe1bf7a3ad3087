/*
 * Holds the schema steps and applies the missing ones to a connection, tracking progress in
 * SQLite's user_version. Step 1 is written inline here, and the later steps come from the schema
 * step constants.
 */
#include "storage/migrations.hpp"

#include <array>
#include <string>

#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage {
namespace {

// A new step goes at the end with the next number, and the array size must grow with it: a
// leftover element would have version 0 and fail migrate's numbering check.
const std::array<Migration, 11> kSchema = {{
    {1,
     "CREATE TABLE settings ("
     "  key TEXT PRIMARY KEY NOT NULL,"
     "  value_json TEXT NOT NULL"
     ") STRICT;"
     "CREATE TABLE projects ("
     "  id TEXT PRIMARY KEY NOT NULL,"
     "  name TEXT NOT NULL,"
     "  created_at INTEGER NOT NULL,"
     "  mapping_destroyed_at TEXT"
     ") STRICT;"
     // The check value of the storage key that sealed the stored data: present
     // from the first sealed value on, so a missing or different key is noticed.
     "CREATE TABLE storage_key_check ("
     "  id INTEGER PRIMARY KEY CHECK (id = 1),"
     "  fingerprint BLOB NOT NULL"
     ") STRICT;"},
    {2, schema::kDocumentsStep},
    {3, schema::kDetectionRunsStep},
    {4, schema::kAnonymizationStep},
    {5, schema::kExportStep},
    {6, schema::kBatchesStep},
    {7, schema::kProcessingLogStep},
    {8, schema::kRuleTermsSealedStep},
    {9, schema::kFileNamesSealedStep},
    {10, schema::kKeptPeopleStep},
    {11, schema::kKeptPeopleIndexStep},
}};

void set_schema_version(Connection& connection, int version) {
  // PRAGMA takes no bound parameters; the number comes from the table above.
  connection.execute_fixed(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

}  // namespace

std::span<const Migration> schema_migrations() { return kSchema; }

int schema_version(Connection& connection) {
  Statement query = connection.prepare("PRAGMA user_version");
  if (!query.step()) throw SqliteError("the schema version cannot be read");
  return static_cast<int>(query.column_int64(0));
}

void migrate(Connection& connection, std::span<const Migration> migrations) {
  for (std::size_t i = 0; i < migrations.size(); ++i) {
    // The numbering is checked before the database is read, so a malformed list never changes
    // anything.
    if (migrations[i].version != static_cast<int>(i) + 1) {
      throw SqliteError("schema steps are not numbered 1, 2, 3, ...");
    }
  }
  const int newest = static_cast<int>(migrations.size());
  const int current = schema_version(connection);
  if (current > newest) {
    throw SqliteError("the database has schema version " + std::to_string(current) +
                      ", newer than this release knows (" + std::to_string(newest) + ")");
  }
  // This skips the steps already applied: with version 8 recorded and 11 steps, only steps 9, 10
  // and 11 run.
  for (const Migration& step : migrations.subspan(static_cast<std::size_t>(current))) {
    Transaction transaction(connection);
    try {
      connection.execute_fixed(step.sql);
    } catch (const SqliteError& e) {
      // An error thrown here leaves the transaction uncommitted, and the message names the failing
      // step.
      throw SqliteError("schema step " + std::to_string(step.version) + " failed: " + e.what());
    }
    // The version is written inside the same transaction, so it rises only when the step's SQL
    // commits with it.
    set_schema_version(connection, step.version);
    transaction.commit();
  }
}

}  // namespace veskor::backend::storage
