#include "storage/sqlite.hpp"

#include "storage/background_checkpointer.hpp"
#include "storage/deferred_checkpoint.hpp"
#include "storage/statement_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace veskor::backend::storage {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& step) {
  throw SqliteError(step + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// SQLite creates a missing file with the process umask; create it first so a
// fresh database is never readable by others, whatever the umask.
void create_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    throw SqliteError("cannot create " + file.string() + ": " + std::strerror(errno));
  }
  ::close(fd);
}

// Called by SQLite after each commit in write-ahead-log mode: asks the
// connection's checkpointer to copy the log back into the database file,
// unless the committing thread defers that.
int checkpoint_after_commit(void* checkpointer, sqlite3*, const char*, int frames) {
  if (frames > 0 && !DeferredCheckpoint::active()) {
    static_cast<BackgroundCheckpointer*>(checkpointer)->request();
  }
  return SQLITE_OK;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : Statement(db, sql, nullptr) {}

Statement::Statement(sqlite3* db, std::string_view sql, std::shared_ptr<StatementCache> cache)
    : db_(db), cache_(std::move(cache)) {
  stmt_ = cache_ ? cache_->take(sql) : nullptr;
  if (stmt_ != nullptr) return;
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw SqliteError("statement too long");
  }
  // Only a statement of one whole text is kept: its text is the cache's key.
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), cache_ ? SQLITE_PREPARE_PERSISTENT : 0,
                         &stmt_, &tail) != SQLITE_OK) {
    fail(db_, "prepare");
  }
  if (stmt_ == nullptr || tail != sql.data() + sql.size()) cache_.reset();
}

Statement::~Statement() {
  if (cache_) {
    cache_->give_back(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), cache_(std::move(other.cache_)) {
  other.stmt_ = nullptr;
}

void Statement::check_bind(int rc, int index) {
  if (rc != SQLITE_OK) fail(db_, "bind parameter " + std::to_string(index));
}

Statement& Statement::bind(int index, std::string_view text) {
  check_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8),
             index);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  check_bind(sqlite3_bind_int64(stmt_, index, value), index);
  return *this;
}

Statement& Statement::bind_blob(int index, std::span<const unsigned char> bytes) {
  // A zero-length blob must still be a blob, not NULL: give SQLite a valid pointer.
  static const unsigned char empty = 0;
  check_bind(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(),
                                 SQLITE_TRANSIENT),
             index);
  return *this;
}

Statement& Statement::bind_null(int index) {
  check_bind(sqlite3_bind_null(stmt_, index), index);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

void Statement::run() {
  while (step()) {
  }
}

bool Statement::column_is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::column_text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::vector<unsigned char> Statement::column_blob(int column) const {
  const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr) return {};
  return std::vector<unsigned char>(data, data + size);
}

Connection Connection::open(const std::filesystem::path& file) {
  create_private_file(file);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  Connection connection(db);  // closes db on every way out
  if (rc != SQLITE_OK) fail(db, "open " + file.string());
  sqlite3_extended_result_codes(db, 1);
  // Write-ahead log with synchronous = NORMAL, copied back into the database
  // file within milliseconds of every commit by a checkpointer of its own
  // (see checkpoint_after_commit): a commit waits for no sync, and shortly
  // after it every committed change is in the one database file, so a copy of
  // that file alone is complete (but for changes a DeferredCheckpoint leaves
  // in the log, which a crash may lose anyway). A killed process loses nothing
  // it committed (the log is replayed on the next open); a power cut can lose
  // the last commits, never corrupt the file.
  connection.execute_fixed(
      "PRAGMA foreign_keys = ON;"
      "PRAGMA journal_mode = WAL;"
      "PRAGMA synchronous = NORMAL;"
      // Deleted rows are overwritten with zeros, not left readable in free pages.
      "PRAGMA secure_delete = ON;");
  sqlite3_busy_timeout(db, 5000);
  connection.checkpointer_ = std::make_unique<BackgroundCheckpointer>(file);
  sqlite3_wal_hook(db, checkpoint_after_commit, connection.checkpointer_.get());
  return connection;
}

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_shared<StatementCache>()) {}

Connection::~Connection() {
  // Stopped first: the last connection to close copies the whole log itself.
  checkpointer_.reset();
  if (cache_) cache_->close();
  sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept
    : db_(other.db_), cache_(std::move(other.cache_)), checkpointer_(std::move(other.checkpointer_)) {
  other.db_ = nullptr;
}

void Connection::execute_fixed(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw SqliteError("execute: " + text);
  }
}

void Connection::wait_for_checkpoint() {
  if (checkpointer_) checkpointer_->flush();
}

void Connection::checkpoint_and_truncate_log() {
  std::unique_lock<std::mutex> hold;
  if (checkpointer_) hold = checkpointer_->hold();
  int log_frames = 0;
  int copied_frames = 0;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log_frames, &copied_frames) !=
      SQLITE_OK) {
    fail(db_, "checkpoint");
  }
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.execute_fixed("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (finished_) return;
  try {
    connection_.execute_fixed("ROLLBACK");
  } catch (const SqliteError&) {
    // SQLite has already rolled back when a statement failed that way.
  }
}

void Transaction::commit() {
  connection_.execute_fixed("COMMIT");
  finished_ = true;
}

}  // namespace veskor::backend::storage
