#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::storage {

// Any failure reported by SQLite; the message names the step and SQLite's text.
class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StatementCache;
class BackgroundCheckpointer;

// One prepared statement. Values reach SQL only through the bind calls;
// parameter indexes start at 1, column indexes at 0. One that came from a
// connection's cache goes back to it, reset and unbound, when it ends.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(sqlite3* db, std::string_view sql, std::shared_ptr<StatementCache> cache);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind_blob(int index, std::span<const unsigned char> bytes);
  Statement& bind_null(int index);

  // Advances to the next row: true while a row is there, false when done.
  bool step();
  // Runs a statement that yields no rows.
  void run();

  bool column_is_null(int column) const;
  std::string column_text(int column) const;
  std::int64_t column_int64(int column) const;
  std::vector<unsigned char> column_blob(int column) const;

 private:
  void check_bind(int rc, int index);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::shared_ptr<StatementCache> cache_;
};

// An open database file. Not safe for concurrent use; see Database.
class Connection {
 public:
  // Opens (creating when missing) the file; a new file is readable and
  // writable by its owner only.
  static Connection open(const std::filesystem::path& file);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection& operator=(Connection&&) = delete;

  // The statement for `sql`, compiled once per connection and kept for the
  // next call with the same text.
  Statement prepare(std::string_view sql) { return Statement(db_, sql, cache_); }

  // Runs fixed SQL text written into this program (schema changes, pragmas).
  // Never pass text that holds outside input; use prepare() and bind for that.
  void execute_fixed(const char* sql);

  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

  // Waits until the changes committed so far (but for deferred ones) are in
  // the database file; they get there shortly after their commit anyway.
  void wait_for_checkpoint();

  // Copies the whole write-ahead log into the database file and cuts the log
  // to nothing, waiting for readers; throws SqliteError when it cannot.
  void checkpoint_and_truncate_log();

 private:
  explicit Connection(sqlite3* db);
  sqlite3* db_ = nullptr;
  std::shared_ptr<StatementCache> cache_;
  std::unique_ptr<BackgroundCheckpointer> checkpointer_;
};

// BEGIN IMMEDIATE on construction; rolled back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& connection_;
  bool finished_ = false;
};

}  // namespace veskor::backend::storage
