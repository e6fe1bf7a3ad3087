#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::documents {

// Document statuses, as the page reads them.
inline constexpr const char* kStatusUploaded = "uploaded";
inline constexpr const char* kStatusDetecting = "detecting";
inline constexpr const char* kStatusDetected = "detected";
inline constexpr const char* kStatusAnonymized = "anonymized";
inline constexpr const char* kStatusError = "error";
inline constexpr const char* kStatusPurged = "purged";

// A condition of the extraction the user should know about.
struct DocumentWarning {
  std::string code;
  std::string message;
  std::map<std::string, std::string> params;
};

// A stored document. `text` is filled only by the calls that say so (it is
// kept sealed and opened on demand); it is empty for a purged document.
struct Document {
  std::string id;
  std::string project_id;
  std::string text;  // UTF-8
  std::string filename;
  std::string mime_type;
  std::int64_t char_count = 0;  // UTF-16 code units, as the page counts
  std::optional<int> page_count;
  std::vector<DocumentWarning> warnings;
  std::optional<std::string> extraction_method;
  std::string status = kStatusUploaded;
  // The inputs of the last detection run, camelCase keys as the page reads
  // them ({language, depth, publicAuthoritiesArePii, ruleSig}); null before.
  std::optional<nlohmann::json> detection_inputs;
  // {warnings: [{stage, code, message}], rule_budget_exhausted, unresolved_surfaces}; null before.
  std::optional<nlohmann::json> quality;
  // Rises by one with every change of the document's detections (replaced,
  // added, status or type changed, bulk action) and with purge. A stored
  // anonymized result that remembers the revision it was made from is stale
  // as soon as the document's revision differs.
  std::int64_t revision = 0;
  std::int64_t size_bytes = 0;  // of the original upload
  std::string created_at;       // ISO 8601 UTC, such as "2026-12-14T18:30:00Z"
  std::string updated_at;
};

// One entry of a project's document list.
struct DocumentSummary {
  std::string id;
  std::string filename;
  std::string mime_type;
  std::string status;
  std::int64_t char_count = 0;
  std::string created_at;
};

// What intake hands to the store.
struct NewDocument {
  std::string project_id;
  std::string text;            // UTF-8, the extracted text
  std::string original_bytes;  // the bytes as uploaded (for a paste: the text)
  std::string filename;
  std::string mime_type;
  std::optional<int> page_count;
  std::vector<DocumentWarning> warnings;
  std::optional<std::string> extraction_method;
};

// Thrown when a sealed value cannot be made or opened: the storage key is
// missing (KeyRecoveryRequired), unreachable, or the value does not open.
// Nothing was changed when a store call throws this.
class SealingError : public std::runtime_error {
 public:
  explicit SealingError(security::KeyProblem problem)
      : std::runtime_error("stored document data could not be sealed or opened"),
        problem_(problem) {}
  security::KeyProblem problem() const { return problem_; }

 private:
  security::KeyProblem problem_;
};

// Thrown by create() when the project does not exist.
class UnknownProject : public std::runtime_error {
 public:
  UnknownProject() : std::runtime_error("the project does not exist") {}
};

// The context a document's file name is sealed for.
std::string filename_context(std::string_view document_id);

// The Document record: `id`, `text`, `filename`, `mime_type`, `char_count`,
// `page_count`, `warnings`, `extraction_method`, `status`,
// `detection_inputs`, `quality` (plus `project_id`, `created_at`).
nlohmann::ordered_json to_json(const Document& document);
// The DocumentSummary: `id`, `filename`, `mime_type`, `status`, `created_at`.
nlohmann::ordered_json to_json(const DocumentSummary& summary);

// The documents. Their text and original bytes are stored sealed with the
// storage key (context "documents.text:<id>" and "documents.original:<id>"),
// and so is the file name ("documents.filename:<id>").
// Deleting a document deletes its detections and every row of other areas
// that references it (foreign keys with ON DELETE CASCADE). Safe for
// concurrent use.
class DocumentStore {
 public:
  DocumentStore(storage::Database& database, security::StorageKeyService& keys)
      : database_(database), keys_(keys) {}

  // Writes that belong with a new document's row: run in the same
  // transaction, so both are stored or neither.
  using AlongWithRow = std::function<void(storage::Connection&, const Document&)>;

  // Stores a new document with status "uploaded"; answers it with its text.
  // Throws UnknownProject or SealingError; nothing is stored then.
  Document create(const NewDocument& document, const AlongWithRow& along = nullptr);

  // The record without its text (its file name opened), or nothing. Throws
  // SealingError.
  std::optional<Document> find(std::string_view id);
  // The record with its text opened. Throws SealingError.
  std::optional<Document> get(std::string_view id);
  // The text alone. Throws SealingError. Empty for a purged document.
  std::optional<std::string> text(std::string_view id);
  // The original bytes as uploaded. Throws SealingError. Empty when purged.
  std::optional<std::string> original_bytes(std::string_view id);

  // Each answers false when the document does not exist. "purged" is final:
  // set_status leaves a purged document alone and answers false.
  bool set_status(std::string_view id, std::string_view status);
  bool set_detection_inputs(std::string_view id, const nlohmann::json& inputs);
  bool set_quality(std::string_view id, const nlohmann::json& quality);
  // Raises the revision by one (see Document::revision).
  bool touch_revision(std::string_view id);

  // The project's documents, newest first. Throws SealingError.
  std::vector<DocumentSummary> list_by_project(std::string_view project_id);

  // Seals the file names still stored in the clear (rows from before file
  // names were sealed). Throws SealingError when the key is not at hand.
  void seal_clear_filenames();
  std::int64_t count_by_project(std::string_view project_id);

  // Writes that belong with a removal: run in its transaction, before the
  // row goes.
  using AlongWithRemoval = std::function<void(storage::Connection&)>;

  // Deletes the document with everything that belongs to it. False (and
  // nothing written, `along` neither) when it does not exist.
  bool remove(std::string_view id, const AlongWithRemoval& along = nullptr);
  // Drops the text, the original bytes and the document's detections (their
  // surfaces are original text); the record stays with status "purged" and
  // the project's mapping is left alone. False when it does not exist.
  bool purge(std::string_view id);

 private:
  // seal_clear_filenames() once per process, when the key is at hand.
  void seal_clear_filenames_once();

  storage::Database& database_;
  security::StorageKeyService& keys_;
  std::mutex sealing_mutex_;
  std::atomic<bool> clear_filenames_sealed_{false};
};

// The summaries of a project's documents, newest first, and their number;
// for callers that hold the database but no DocumentStore. Throws
// SealingError.
std::vector<DocumentSummary> list_summaries(storage::Database& database, security::StorageKeyService& keys,
                                            std::string_view project_id);
std::int64_t count_documents(storage::Database& database, std::string_view project_id);

}  // namespace veskor::backend::documents
