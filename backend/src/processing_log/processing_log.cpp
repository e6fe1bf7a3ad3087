// The processing log's table and head in the database.
#include "processing_log/processing_log.hpp"

#include "log.hpp"
#include "security/secret_box.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::processing_log {
namespace {

// The column order fixes the indexes read_row uses (0 to 12) and the placeholders ?1 to ?13 of the
// insert.
constexpr const char* kColumns =
    "seq, operation, created_at, project_id, project_name, document_id, document_filename, "
    "details_json, previous_hash, hash, chain_version, document_filename_sealed, document_filename_digest";

std::optional<std::string> optional_text(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_text(column);
}

std::optional<std::vector<unsigned char>> optional_blob(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_blob(column);
}

// The context a file name in the log is sealed for: the document it names.
std::string filename_context(const std::optional<std::string>& document_id) {
  // Sealing in append and seal_legacy_entries and opening in opened() and verify() all build this
  // same text from the entry's document id; an entry without one uses the prefix with an empty id.
  return "processing_log.document_filename:" + document_id.value_or("");
}

// A row as stored; the sealed name is opened by opened().
struct StoredRow {
  StoredEntry stored;
  std::optional<std::vector<unsigned char>> sealed_filename;
};

// For any version other than 1, a value in the clear name column is not shown: it becomes
// clear_filename_present and is dropped, so verify_chain reports it and no reader displays it.
StoredRow read_row(const storage::Statement& row) {
  StoredRow out;
  StoredEntry& stored = out.stored;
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
  stored.chain_version = static_cast<int>(row.column_int64(10));
  out.sealed_filename = optional_blob(row, 11);
  stored.filename_digest = optional_blob(row, 12);
  if (stored.chain_version != 1) {
    stored.clear_filename_present = stored.entry.document_filename.has_value();
    stored.entry.document_filename.reset();
  }
  return out;
}

// The entry with its file name opened, when the keys are at hand and the
// sealed name opens; otherwise without a name (it shows the document's id).
LogEntry opened(StoredRow row, const SharedLogKeys& keys) {
  LogEntry entry = std::move(row.stored.entry);
  // Without keys, or when opening fails, the entry has no file name and shows only its document
  // id.
  if (row.sealed_filename && keys) {
    entry.document_filename =
        security::open(*keys->sealing, *row.sealed_filename, filename_context(entry.document_id));
  }
  return entry;
}

void bind_optional(storage::Statement& statement, int index, const std::optional<std::string>& v) {
  if (v) {
    statement.bind(index, *v);
  } else {
    statement.bind_null(index);
  }
}

void bind_optional_blob(storage::Statement& statement, int index,
                        const std::optional<std::vector<unsigned char>>& v) {
  if (v) {
    statement.bind_blob(index, *v);
  } else {
    statement.bind_null(index);
  }
}

// The WHERE clause of a filter; the values are bound as ?1 to ?4 (an unset
// filter binds NULL and matches everything).
constexpr const char* kWhere =
    " WHERE (?1 IS NULL OR project_id = ?1) AND (?2 IS NULL OR operation = ?2)"
    " AND (?3 IS NULL OR created_at >= ?3) AND (?4 IS NULL OR created_at < ?4)";

// Filters bind in the fixed order ?1 to ?4 that kWhere uses. created_at and normalized filter
// values share the "YYYY-MM-DDTHH:MM:SSZ" form, so text comparison follows time order; date_from
// includes its moment and date_to excludes it.
void bind_filter(storage::Statement& statement, const LogFilter& filter) {
  bind_optional(statement, 1, filter.project_id);
  bind_optional(statement, 2, filter.operation);
  bind_optional(statement, 3, filter.date_from);
  bind_optional(statement, 4, filter.date_to);
}

// The head is a single row with id 1 that each write replaces. Without keys it is stored unsigned,
// with a NULL key and signature, which verify_chain reports as head_unverifiable.
void write_head(storage::Connection& connection, std::int64_t seq, const ChainHash& hash,
                const SharedLogKeys& keys) {
  storage::Statement head = connection.prepare(
      "INSERT OR REPLACE INTO processing_log_head (id, seq, hash, public_key, signature) "
      "VALUES (1, ?1, ?2, ?3, ?4)");
  head.bind(1, seq).bind_blob(2, hash);
  if (keys) {
    head.bind_blob(3, keys->signing.public_key).bind_blob(4, sign_head(keys->signing, seq, hash));
  } else {
    head.bind_null(3).bind_null(4);
  }
  head.run();
}

// Null key or signature columns leave the vectors empty, which is how verify_chain tells an
// unsigned head apart.
std::optional<StoredHead> read_head(storage::Connection& connection) {
  storage::Statement stored = connection.prepare(
      "SELECT seq, hash, public_key, signature FROM processing_log_head WHERE id = 1");
  if (!stored.step()) return std::nullopt;
  StoredHead head;
  head.seq = stored.column_int64(0);
  head.hash = stored.column_blob(1);
  if (!stored.column_is_null(2)) head.public_key = stored.column_blob(2);
  if (!stored.column_is_null(3)) head.signature = stored.column_blob(3);
  return head;
}

// verify_chain takes the key as a vector; no keys gives nothing, and a present head then reads as
// head_unverifiable.
std::optional<std::vector<unsigned char>> public_key_of(const SharedLogKeys& keys) {
  if (!keys) return std::nullopt;
  return std::vector<unsigned char>(keys->signing.public_key.begin(), keys->signing.public_key.end());
}

}  // namespace

// Each call derives all three keys afresh; if any one is unavailable the answer is null, and
// callers then store no file names and leave heads unsigned.
SharedLogKeys ProcessingLog::keys() {
  auto seed = keys_.derived_key(kSigningKeyPurpose);
  if (std::holds_alternative<security::KeyProblem>(seed)) return nullptr;
  auto digest_key = keys_.derived_key(kNameDigestKeyPurpose);
  if (std::holds_alternative<security::KeyProblem>(digest_key)) return nullptr;
  auto sealing = keys_.key_for_many(true);
  if (std::holds_alternative<security::KeyProblem>(sealing)) return nullptr;
  auto keys = std::make_shared<LogKeys>();
  keys->signing = signing_key_from_seed(std::get<std::array<unsigned char, 32>>(seed));
  keys->name_digest_key = std::get<std::array<unsigned char, 32>>(digest_key);
  keys->sealing = std::get<std::shared_ptr<const security::StorageKey>>(sealing);
  return keys;
}

// The new seq and previous hash come from the last row. The caller runs this inside a transaction
// (record() does; the header says document creation does too), so the read and the insert stay
// together. With a last row seq 41, the new entry gets seq 42 and row 41's hash.
StoredEntry ProcessingLog::append(storage::Connection& connection, LogEntry entry,
                                  const SharedLogKeys& keys) {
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
  // Entries made without a time get the current time before hashing, so the hashed time is the
  // stored one.
  if (entry.created_at.empty()) entry.created_at = util::now_iso8601();
  // A file name is kept only sealed; without the key the entry keeps none.
  std::optional<std::vector<unsigned char>> sealed_filename;
  // With keys, the name is stored only sealed, with its keyed digest in the chain; without keys
  // the name is dropped and the digest stays absent, which chain_hash_v2 hashes as null.
  if (entry.document_filename && keys) {
    stored.filename_digest = name_digest(keys->name_digest_key, *entry.document_filename);
    sealed_filename = security::seal(*keys->sealing, *entry.document_filename, filename_context(entry.document_id));
  } else {
    entry.document_filename.reset();
  }
  stored.chain_version = kCurrentChainVersion;
  stored.hash = chain_hash_v2(stored.previous_hash, entry, stored.filename_digest);
  // The clear name column is always written as NULL, so ?7 is left unbound.
  storage::Statement insert = connection.prepare(
      std::string("INSERT INTO processing_log (") + kColumns +
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, NULL, ?8, ?9, ?10, ?11, ?12, ?13)");
  insert.bind(1, entry.seq).bind(2, entry.operation).bind(3, entry.created_at);
  bind_optional(insert, 4, entry.project_id);
  bind_optional(insert, 5, entry.project_name);
  bind_optional(insert, 6, entry.document_id);
  bind_optional(insert, 8, entry.details_json);
  insert.bind_blob(9, stored.previous_hash).bind_blob(10, stored.hash);
  insert.bind(11, std::int64_t{kCurrentChainVersion});
  bind_optional_blob(insert, 12, sealed_filename);
  bind_optional_blob(insert, 13, stored.filename_digest);
  insert.run();
  // The head is written on the same connection, in the caller's transaction, so the entry and its
  // head are committed or rolled back together.
  write_head(connection, entry.seq, stored.hash, keys);
  stored.entry = std::move(entry);
  return stored;
}

void ProcessingLog::record(LogEntry entry) {
  // Legacy entries are rewritten first, so a new entry links onto the rewritten hashes and not
  // onto version-1 ones.
  seal_legacy_entries();
  const SharedLogKeys log_keys = keys();
  // A failed write is logged and the entry is lost; the caller's request is not affected.
  try {
    auto session = database_.session();
    storage::Transaction transaction(session.connection());
    append(session.connection(), std::move(entry), log_keys);
    transaction.commit();
  } catch (const std::exception& e) {
    log_line(std::string("a processing-log entry could not be written: ") + e.what());
  }
}

// The count and the page use the same filter, so `total` counts every match and not just this
// page; entries come newest first.
LogPage ProcessingLog::list(const LogFilter& filter, std::int64_t limit, std::int64_t offset) {
  seal_legacy_entries();
  const SharedLogKeys log_keys = keys();
  LogPage page;
  std::vector<StoredRow> rows;
  {
    auto session = database_.session();
    storage::Statement count =
        session.connection().prepare(std::string("SELECT COUNT(*) FROM processing_log") + kWhere);
    bind_filter(count, filter);
    if (count.step()) page.total = count.column_int64(0);
    storage::Statement query = session.connection().prepare(
        std::string("SELECT ") + kColumns + " FROM processing_log" + kWhere +
        " ORDER BY seq DESC LIMIT ?5 OFFSET ?6");
    bind_filter(query, filter);
    query.bind(5, limit).bind(6, offset);
    while (query.step()) rows.push_back(read_row(query));
  }
  // Names are opened after the session has been released.
  for (StoredRow& row : rows) page.entries.push_back(opened(std::move(row), log_keys));
  return page;
}

// Unlike list(), all matches come oldest first with no limit.
std::vector<LogEntry> ProcessingLog::all(const LogFilter& filter) {
  seal_legacy_entries();
  const SharedLogKeys log_keys = keys();
  std::vector<StoredRow> rows;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(
        std::string("SELECT ") + kColumns + " FROM processing_log" + kWhere + " ORDER BY seq");
    bind_filter(query, filter);
    while (query.step()) rows.push_back(read_row(query));
  }
  std::vector<LogEntry> entries;
  entries.reserve(rows.size());
  for (StoredRow& row : rows) entries.push_back(opened(std::move(row), log_keys));
  return entries;
}

ChainVerification ProcessingLog::verify() {
  seal_legacy_entries();
  const SharedLogKeys log_keys = keys();
  std::vector<StoredEntry> entries;
  std::optional<StoredHead> head;
  // The first entry whose sealed name does not open, or opens to a name
  // other than the one the chain's digest covers (a name moved between
  // entries).
  std::optional<std::int64_t> first_wrong_name;
  {
    auto session = database_.session();
    storage::Statement rows = session.connection().prepare(
        std::string("SELECT ") + kColumns + " FROM processing_log ORDER BY seq");
    while (rows.step()) {
      StoredRow row = read_row(rows);
      // Names are checked only with keys and only for version-2 rows, and only until the first
      // wrong one, which is all the answer reports.
      if (log_keys && row.stored.chain_version != 1 && !first_wrong_name) {
        const bool named = row.sealed_filename.has_value();
        // An entry without a sealed name is counted as right, since its name may have been
        // forgotten; a sealed name without a digest is counted as wrong.
        bool right = !named;
        if (named && row.stored.filename_digest) {
          auto name = security::open(*log_keys->sealing, *row.sealed_filename,
                                     filename_context(row.stored.entry.document_id));
          // The opened name must digest to the value the chain covers; a sealed name moved from
          // another entry of the same document opens but gives another digest.
          right = name && name_digest(log_keys->name_digest_key, *name) == *row.stored.filename_digest;
        }
        if (!right) first_wrong_name = row.stored.entry.seq;
      }
      entries.push_back(std::move(row.stored));
    }
    head = read_head(session.connection());
  }
  // The earlier fault wins: a chain broken at 7 with a wrong name at 3 answers broken at 3, and a
  // wrong name at 5 replaces a head_mismatch or head_unverifiable verdict.
  ChainVerification verdict = verify_chain(entries, head, public_key_of(log_keys));
  if (first_wrong_name &&
      (verdict.status != "broken" || !verdict.first_broken_seq || *first_wrong_name < *verdict.first_broken_seq)) {
    return {"broken", first_wrong_name};
  }
  return verdict;
}

std::optional<StoredEntry> ProcessingLog::latest(const std::string& operation,
                                                 const std::string& project_id) {
  const SharedLogKeys log_keys = keys();
  std::optional<StoredRow> row;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(
        std::string("SELECT ") + kColumns +
        " FROM processing_log WHERE operation = ?1 AND project_id = ?2 ORDER BY seq DESC LIMIT 1");
    query.bind(1, operation).bind(2, project_id);
    if (!query.step()) return std::nullopt;
    row = read_row(query);
  }
  // The stored hashes are copied out before the row is moved into opened().
  StoredEntry stored = row->stored;
  stored.entry = opened(std::move(*row), log_keys);
  return stored;
}

void ProcessingLog::seal_legacy_entries() {
  // Once the flag is set, every later call returns here without a query; the second check under
  // the lock stops two threads from rewriting at the same time.
  if (legacy_done_.load()) return;
  std::lock_guard lock(legacy_mutex_);
  if (legacy_done_.load()) return;
  {
    auto session = database_.session();
    storage::Statement any =
        session.connection().prepare("SELECT 1 FROM processing_log WHERE chain_version = 1 LIMIT 1");
    // A log with no version-1 rows never needs this again.
    if (!any.step()) {
      legacy_done_.store(true);
      return;
    }
  }
  const SharedLogKeys log_keys = keys();
  if (!log_keys) return;  // again once the key is at hand
  try {
    auto session = database_.session();
    storage::Connection& connection = session.connection();
    storage::Transaction transaction(connection);
    std::vector<StoredRow> rows;
    {
      storage::Statement query =
          connection.prepare(std::string("SELECT ") + kColumns + " FROM processing_log ORDER BY seq");
      while (query.step()) rows.push_back(read_row(query));
    }
    std::vector<StoredEntry> entries;
    for (const StoredRow& row : rows) entries.push_back(row.stored);
    // Only a chain that verifies in full is rewritten, so a log that was already broken is not
    // re-hashed into a valid-looking one; it is left as it is and marked done, so the rewrite is
    // not tried on each call.
    const ChainVerification verdict = verify_chain(entries, read_head(connection), public_key_of(log_keys));
    if (verdict.status != "ok") {
      log_line("the processing log's older entries were left as they are: its chain does not verify (" +
               verdict.status + ")");
      legacy_done_.store(true);
      return;
    }
    // Every row is re-hashed from the start, not only version-1 rows, because changing one entry's
    // hash changes the previous hash of every entry after it.
    ChainHash previous = zero_hash();
    for (StoredRow& row : rows) {
      StoredEntry& stored = row.stored;
      if (stored.chain_version == 1) {
        stored.chain_version = kCurrentChainVersion;
        row.sealed_filename.reset();
        stored.filename_digest.reset();
        // Each named entry keeps its name's digest in the chain, but the sealed name is kept only
        // while the document still exists.
        if (stored.entry.document_filename) {
          stored.filename_digest = name_digest(log_keys->name_digest_key, *stored.entry.document_filename);
          // The name of a document deleted before names were sealed goes now.
          bool document_exists = false;
          if (stored.entry.document_id) {
            storage::Statement exists = connection.prepare("SELECT 1 FROM documents WHERE id = ?1");
            exists.bind(1, *stored.entry.document_id);
            document_exists = exists.step();
          }
          if (document_exists) {
            row.sealed_filename = security::seal(*log_keys->sealing, *stored.entry.document_filename,
                                                 filename_context(stored.entry.document_id));
          }
        }
      }
      stored.previous_hash = previous;
      stored.hash = entry_hash(previous, stored);
      previous = stored.hash;
      // The clear name column is emptied for every row, whatever its version.
      storage::Statement update = connection.prepare(
          "UPDATE processing_log SET chain_version = ?2, document_filename = NULL,"
          " document_filename_sealed = ?3, document_filename_digest = ?4, previous_hash = ?5, hash = ?6"
          " WHERE seq = ?1");
      update.bind(1, stored.entry.seq).bind(2, std::int64_t{stored.chain_version});
      bind_optional_blob(update, 3, row.sealed_filename);
      bind_optional_blob(update, 4, stored.filename_digest);
      update.bind_blob(5, stored.previous_hash).bind_blob(6, stored.hash).run();
    }
    // The head is rewritten and re-signed for the new last hash, in the same transaction as the
    // rows.
    if (!rows.empty()) write_head(connection, rows.back().stored.entry.seq, rows.back().stored.hash, log_keys);
    transaction.commit();
    // The pages with the names in the clear leave the write-ahead log.
    connection.checkpoint_and_truncate_log();
    // The flag is set only after a successful commit; after an exception it stays unset, so the
    // next call tries again.
    legacy_done_.store(true);
  } catch (const std::exception& e) {
    log_line(std::string("the processing log's older entries could not be sealed: ") + e.what());
  }
}

// Both the clear and the sealed name are cleared, but the digest and hashes stay, so the chain
// still verifies and verify() counts the unnamed entry as right. This runs on the caller's
// connection, within whatever transaction it holds.
void ProcessingLog::forget_document_name(storage::Connection& connection, std::string_view document_id) {
  connection
      .prepare(
          "UPDATE processing_log SET document_filename = NULL, document_filename_sealed = NULL"
          " WHERE document_id = ?1 AND (document_filename IS NOT NULL OR document_filename_sealed IS NOT NULL)")
      .bind(1, document_id)
      .run();
}

// Documents are found through the documents table, so this must run while the project's document
// rows still exist.
void ProcessingLog::forget_project_document_names(storage::Connection& connection,
                                                  std::string_view project_id) {
  connection
      .prepare(
          "UPDATE processing_log SET document_filename = NULL, document_filename_sealed = NULL"
          " WHERE document_id IN (SELECT id FROM documents WHERE project_id = ?1)"
          " AND (document_filename IS NOT NULL OR document_filename_sealed IS NOT NULL)")
      .bind(1, project_id)
      .run();
}

}  // namespace veskor::backend::processing_log
