#pragma once

// The processing log in the database: appending entries to the hash chain
// and re-signing its head, reading pages with filters, verifying the chain.

#include <cstdint>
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

class ProcessingLog {
 public:
  ProcessingLog(storage::Database& database, security::StorageKeyService& keys)
      : database_(database), keys_(keys) {}

  // The key that signs the head now; nothing when the storage key is not
  // available. Ask for it before taking a database session.
  std::optional<SigningKey> signing_key();

  // Adds the entry (seq and created_at are filled in) inside the caller's
  // session, so it can be part of the caller's transaction. Answers the entry
  // as stored with its chain hash.
  StoredEntry append(storage::Connection& connection, LogEntry entry,
                     const std::optional<SigningKey>& key);

  // Adds the entry in a session of its own. A failure is logged, never thrown:
  // the operation it records has already happened.
  void record(LogEntry entry);

  LogPage list(const LogFilter& filter, std::int64_t limit, std::int64_t offset);
  // All matching entries, oldest first, for an export.
  std::vector<LogEntry> all(const LogFilter& filter);
  ChainVerification verify();

  // The newest entry of `operation` for the project, with its chain hash.
  std::optional<StoredEntry> latest(const std::string& operation, const std::string& project_id);

 private:
  storage::Database& database_;
  security::StorageKeyService& keys_;
};

}  // namespace veskor::backend::processing_log
