// The processing log's table and head in the database.
#include "processing_log/processing_log.hpp"

#include "log.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::processing_log {
namespace {

constexpr const char* kColumns =
    "seq, operation, created_at, project_id, project_name, document_id, document_filename, "
    "details_json, previous_hash, hash";

std::optional<std::string> optional_text(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_text(column);
}

StoredEntry read_row(const storage::Statement& row) {
  StoredEntry stored;
  stored.entry.seq = row.column_int64(0);
  stored.entry.operation = row.column_text(1);
  stored.entry.created_at = row.column_text(2);
  stored.entry.project_id = optional_text(row, 3);
  stored.entry.project_name = optional_text(row, 4);
  stored.entry.document_id = optional_text(row, 5);
  stored.entry.document_filename = optional_text(row, 6);
  stored.entry.details_json = optional_text(row, 7);
  stored.previous_hash = row.column_blob(8);
  stored.hash = row.column_blob(9);
  return stored;
}

void bind_optional(storage::Statement& statement, int index, const std::optional<std::string>& v) {
  if (v) {
    statement.bind(index, *v);
  } else {
    statement.bind_null(index);
  }
}

// The WHERE clause of a filter; the values are bound as ?1 to ?4 (an unset
// filter binds NULL and matches everything).
constexpr const char* kWhere =
    " WHERE (?1 IS NULL OR project_id = ?1) AND (?2 IS NULL OR operation = ?2)"
    " AND (?3 IS NULL OR created_at >= ?3) AND (?4 IS NULL OR created_at < ?4)";

void bind_filter(storage::Statement& statement, const LogFilter& filter) {
  bind_optional(statement, 1, filter.project_id);
  bind_optional(statement, 2, filter.operation);
  bind_optional(statement, 3, filter.date_from);
  bind_optional(statement, 4, filter.date_to);
}

}  // namespace

std::optional<SigningKey> ProcessingLog::signing_key() {
  auto seed = keys_.derived_key(kSigningKeyPurpose);
  if (std::holds_alternative<security::KeyProblem>(seed)) return std::nullopt;
  return signing_key_from_seed(std::get<std::array<unsigned char, 32>>(seed));
}

StoredEntry ProcessingLog::append(storage::Connection& connection, LogEntry entry,
                                  const std::optional<SigningKey>& key) {
  StoredEntry stored;
  stored.previous_hash = zero_hash();
  entry.seq = 1;
  {
    storage::Statement last =
        connection.prepare("SELECT seq, hash FROM processing_log ORDER BY seq DESC LIMIT 1");
    if (last.step()) {
      entry.seq = last.column_int64(0) + 1;
      stored.previous_hash = last.column_blob(1);
    }
  }
  if (entry.created_at.empty()) entry.created_at = util::now_iso8601();
  stored.hash = chain_hash(stored.previous_hash, entry);
  storage::Statement insert = connection.prepare(
      std::string("INSERT INTO processing_log (") + kColumns +
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  insert.bind(1, entry.seq).bind(2, entry.operation).bind(3, entry.created_at);
  bind_optional(insert, 4, entry.project_id);
  bind_optional(insert, 5, entry.project_name);
  bind_optional(insert, 6, entry.document_id);
  bind_optional(insert, 7, entry.document_filename);
  bind_optional(insert, 8, entry.details_json);
  insert.bind_blob(9, stored.previous_hash).bind_blob(10, stored.hash).run();

  storage::Statement head = connection.prepare(
      "INSERT OR REPLACE INTO processing_log_head (id, seq, hash, public_key, signature) "
      "VALUES (1, ?1, ?2, ?3, ?4)");
  head.bind(1, entry.seq).bind_blob(2, stored.hash);
  if (key) {
    head.bind_blob(3, key->public_key).bind_blob(4, sign_head(*key, entry.seq, stored.hash));
  } else {
    head.bind_null(3).bind_null(4);
  }
  head.run();
  stored.entry = std::move(entry);
  return stored;
}

void ProcessingLog::record(LogEntry entry) {
  const std::optional<SigningKey> key = signing_key();
  try {
    auto session = database_.session();
    storage::Transaction transaction(session.connection());
    append(session.connection(), std::move(entry), key);
    transaction.commit();
  } catch (const std::exception& e) {
    log_line(std::string("a processing-log entry could not be written: ") + e.what());
  }
}

LogPage ProcessingLog::list(const LogFilter& filter, std::int64_t limit, std::int64_t offset) {
  LogPage page;
  auto session = database_.session();
  storage::Statement count =
      session.connection().prepare(std::string("SELECT COUNT(*) FROM processing_log") + kWhere);
  bind_filter(count, filter);
  if (count.step()) page.total = count.column_int64(0);
  storage::Statement rows = session.connection().prepare(
      std::string("SELECT ") + kColumns + " FROM processing_log" + kWhere +
      " ORDER BY seq DESC LIMIT ?5 OFFSET ?6");
  bind_filter(rows, filter);
  rows.bind(5, limit).bind(6, offset);
  while (rows.step()) page.entries.push_back(read_row(rows).entry);
  return page;
}

std::vector<LogEntry> ProcessingLog::all(const LogFilter& filter) {
  std::vector<LogEntry> entries;
  auto session = database_.session();
  storage::Statement rows = session.connection().prepare(
      std::string("SELECT ") + kColumns + " FROM processing_log" + kWhere + " ORDER BY seq");
  bind_filter(rows, filter);
  while (rows.step()) entries.push_back(read_row(rows).entry);
  return entries;
}

ChainVerification ProcessingLog::verify() {
  std::optional<std::vector<unsigned char>> public_key;
  if (auto key = signing_key()) {
    public_key.emplace(key->public_key.begin(), key->public_key.end());
  }
  std::vector<StoredEntry> entries;
  std::optional<StoredHead> head;
  {
    auto session = database_.session();
    storage::Statement rows = session.connection().prepare(
        std::string("SELECT ") + kColumns + " FROM processing_log ORDER BY seq");
    while (rows.step()) entries.push_back(read_row(rows));
    storage::Statement stored = session.connection().prepare(
        "SELECT seq, hash, public_key, signature FROM processing_log_head WHERE id = 1");
    if (stored.step()) {
      head.emplace();
      head->seq = stored.column_int64(0);
      head->hash = stored.column_blob(1);
      if (!stored.column_is_null(2)) head->public_key = stored.column_blob(2);
      if (!stored.column_is_null(3)) head->signature = stored.column_blob(3);
    }
  }
  return verify_chain(entries, head, public_key);
}

std::optional<StoredEntry> ProcessingLog::latest(const std::string& operation,
                                                 const std::string& project_id) {
  auto session = database_.session();
  storage::Statement row = session.connection().prepare(
      std::string("SELECT ") + kColumns +
      " FROM processing_log WHERE operation = ?1 AND project_id = ?2 ORDER BY seq DESC LIMIT 1");
  row.bind(1, operation).bind(2, project_id);
  if (!row.step()) return std::nullopt;
  return read_row(row);
}

}  // namespace veskor::backend::processing_log
