#pragma once

// The processing log in the database: appending entries to the hash chain
// and re-signing its head, reading pages with filters, verifying the chain.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "processing_log/chain.hpp"
#include "processing_log/filter_time.hpp"
#include "processing_log/log_entry.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::processing_log {

struct LogFilter {
  std::optional<std::string> project_id;
  std::optional<std::string> operation;
  std::optional<std::string> date_from;  // inclusive, "YYYY-MM-DDTHH:MM:SS" (UTC)
  std::optional<std::string> date_to;    // exclusive
};

struct LogPage {
  std::vector<LogEntry> entries;  // newest first
  std::int64_t total = 0;
};

// What writing and reading entries needs of the storage key, had before a
// database session is taken (the key service reads the database itself).
struct LogKeys {
  SigningKey signing;
  NameDigestKey name_digest_key{};
  // The storage key: file names are sealed with it like the documents' text.
  std::shared_ptr<const security::StorageKey> sealing;
};
using SharedLogKeys = std::shared_ptr<const LogKeys>;

class ProcessingLog {
 public:
  ProcessingLog(storage::Database& database, security::StorageKeyService& keys)
      : database_(database), keys_(keys) {}

  // The keys of the log now; nothing when the storage key is not available.
  // Ask for them before taking a database session.
  SharedLogKeys keys();

  // Adds the entry (seq and created_at are filled in) inside the caller's
  // session, so it can be part of the caller's transaction. Its file name is
  // stored sealed, and the chain covers its keyed digest; without keys the
  // entry keeps no name and the head is not signed. Answers the entry as
  // stored with its chain hash.
  StoredEntry append(storage::Connection& connection, LogEntry entry, const SharedLogKeys& keys);

  // Adds the entry in a session of its own. A failure is logged, never thrown:
  // the operation it records has already happened.
  void record(LogEntry entry);

  LogPage list(const LogFilter& filter, std::int64_t limit, std::int64_t offset);
  // All matching entries, oldest first, for an export.
  std::vector<LogEntry> all(const LogFilter& filter);
  ChainVerification verify();

  // The newest entry of `operation` for the project, with its chain hash.
  std::optional<StoredEntry> latest(const std::string& operation, const std::string& project_id);

  // Brings entries written before file names were sealed to chain version 2:
  // their names sealed (or dropped, for a document that no longer exists),
  // the chain hashed anew from them on and the head signed again. Done only
  // when the whole chain verifies as it is, so no change made to it before
  // is covered up; a log that does not verify is left as it is (and says so
  // at every verification). Needs the keys; once done, a no-op. Call
  // without holding a database session.
  void seal_legacy_entries();

  // The document's entries lose its file name (they show its id from then
  // on); in the caller's transaction, so the name goes with the document.
  static void forget_document_name(storage::Connection& connection, std::string_view document_id);
  // The same for every document of the project.
  static void forget_project_document_names(storage::Connection& connection, std::string_view project_id);

 private:
  storage::Database& database_;
  security::StorageKeyService& keys_;
  std::mutex legacy_mutex_;
  std::atomic<bool> legacy_done_{false};
};

}  // namespace veskor::backend::processing_log
