#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::batches {

// Batch statuses: a batch is "running" until the page sets another.
inline constexpr const char* kBatchRunning = "running";
inline constexpr const char* kBatchCompleted = "completed";
inline constexpr const char* kBatchCancelled = "cancelled";

// Item statuses, in the order an item normally goes through them.
inline constexpr const char* kItemQueued = "queued";
inline constexpr const char* kItemUploaded = "uploaded";
inline constexpr const char* kItemDetecting = "detecting";
inline constexpr const char* kItemDetected = "detected";
inline constexpr const char* kItemFailed = "failed";

bool is_batch_status(std::string_view status);
bool is_item_status(std::string_view status);

struct BatchItem {
  std::string id;
  std::int64_t position = 0;
  std::string filename;
  std::int64_t size_bytes = 0;
  std::string status = kItemQueued;
  std::optional<std::string> document_id;
  std::optional<std::string> error_code;
};

struct Batch {
  std::string id;
  std::string project_id;
  std::string status = kBatchRunning;
  std::string created_at;  // ISO 8601 UTC
  std::string updated_at;
  std::vector<BatchItem> items;  // by position
};

// The Batch record: {id, project_id, status, created_at, updated_at,
// items: [{id, position, filename, size_bytes, status, document_id, error_code}]}.
nlohmann::ordered_json to_json(const Batch& batch);

struct NewItem {
  std::string filename;
  std::int64_t size_bytes = 0;
};

// The batches in the database. An item's file name is stored sealed with the
// storage key (context "batch_items.filename:<item id>"); the calls that
// answer batches throw documents::SealingError when the key is not at hand.
// Safe for concurrent use.
class BatchStore {
 public:
  BatchStore(storage::Database& database, security::StorageKeyService& keys) : database_(database), keys_(keys) {}

  // A new running batch with its items queued in the order given. The
  // project must exist (the database refuses otherwise).
  Batch create(const std::string& project_id, const std::vector<NewItem>& items);
  std::optional<Batch> get(std::string_view id);
  // Newest first; a filter that is not given matches every batch.
  std::vector<Batch> list(const std::optional<std::string>& project_id, const std::optional<std::string>& status);
  // Nothing when there is no such batch.
  std::optional<Batch> set_status(std::string_view id, std::string_view status);
  // Nothing when the batch holds no such item. The error code is kept only
  // with the status "failed".
  std::optional<Batch> update_item(std::string_view batch_id, std::string_view item_id, std::string_view status,
                                   const std::optional<std::string>& error_code);
  bool remove(std::string_view id);

  // The project of the batch that holds the item, or nothing.
  std::optional<std::string> item_project(std::string_view item_id);
  // An upload named the item: it is "uploaded" with the document.
  bool mark_uploaded(std::string_view item_id, std::string_view document_id);
  // The same inside a transaction the caller holds (such as the one that
  // stores the document).
  bool mark_uploaded(storage::Connection& connection, std::string_view item_id,
                            std::string_view document_id);

  // Items left "detecting" when the service stopped: no run of theirs can
  // still be going, so they go back to "uploaded" to be detected again; an
  // item whose document is detected (or anonymized) is "detected". Run at
  // start, after the documents' own interrupted detections were settled.
  // Answers how many items changed.
  static std::int64_t reset_interrupted_items(storage::Database& database);

  // Seals the item names still stored in the clear (rows from before file
  // names were sealed). Throws documents::SealingError without the key.
  void seal_clear_filenames();

 private:
  // The key the names are opened with, had before a session is taken, or
  // why there is none (which matters only where a sealed name is read).
  struct NameKey {
    std::shared_ptr<const security::StorageKey> key;
    security::KeyProblem problem = security::KeyProblem::Unreadable;
  };
  NameKey name_key();
  std::optional<Batch> read(storage::Connection& connection, std::string_view id, const NameKey& key);
  // Sets (or, with nothing, clears) the item's status held in memory.
  void hold_status(std::string_view item_id, const char* status);
  storage::Database& database_;
  security::StorageKeyService& keys_;
  std::mutex sealing_mutex_;
  std::atomic<bool> clear_filenames_sealed_{false};
  // Item statuses held in memory only, sparing each item a synchronous
  // commit, where a restart comes to the same status without them:
  // "detecting" (a detection does not outlast the service; the stored
  // "uploaded" has the item detected again) and "detected" for an item
  // whose document's detection is already stored (the next start reads it
  // back from the document). Written with the batch's next status change.
  std::mutex held_mutex_;
  std::unordered_map<std::string, const char*> held_;
};

}  // namespace veskor::backend::batches
