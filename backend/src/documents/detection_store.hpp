#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detection/detection.hpp"
#include "documents/document_store.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::documents {

// Review statuses of a detection.
inline constexpr const char* kDetectionPending = "pending";
inline constexpr const char* kDetectionConfirmed = "confirmed";
inline constexpr const char* kDetectionRejected = "rejected";
// `source` of a detection the user marked by hand.
inline constexpr const char* kManualSource = "manual";

// A stored detection. Offsets count UTF-16 code units of the document text,
// end exclusive.
struct StoredDetection {
  std::string id;  // a random UUID
  std::string document_id;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t original_start = 0;
  std::int64_t original_end = 0;
  std::string text;  // the surface, UTF-8
  std::string pii_type;
  double confidence = 0.0;
  std::string source;
  std::string status = kDetectionPending;
  std::optional<std::string> cluster_id;
  // JSON text; {"custom_label": "..."} for a custom label.
  std::optional<std::string> metadata_json;
  std::optional<std::string> rule_id;
  // The custom label read from metadata_json (kept in step with it).
  std::optional<std::string> custom_label;
};

// A finding to store when a run replaces a document's detections.
struct DetectionInput {
  detection::Detection found;
  std::string status = kDetectionPending;
};

// A detection the user marks by hand.
struct ManualDetection {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;
  std::string pii_type;
  std::optional<std::string> custom_label;
};

// A change asked for by PATCH: a new status, or a new type with an optional
// custom label (a type change without a label drops the old label).
struct DetectionChange {
  std::optional<std::string> status;
  std::optional<std::string> pii_type;
  std::optional<std::string> custom_label;
};

enum class BulkAction { ConfirmAll, ConfirmHighConfidence, ResetAll };

// A place of the document to mark as a finding of its own, as sure and as
// reviewed as the finding whose value stands there too.
struct CarriedPlace {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string pii_type;
  std::optional<std::string> custom_label;
  std::string status = kDetectionPending;
  double confidence = 0.0;
  std::string source;
};

// A review change with the detections it added: every other whole-word
// place of a newly confirmed value that no non-rejected detection covered
// becomes a confirmed detection of the same type, custom label and cluster.
struct ReviewChange {
  StoredDetection detection;
  std::vector<StoredDetection> propagated;
};
struct BulkChange {
  std::int64_t updated_count = 0;
  std::vector<StoredDetection> propagated;
};

// Writes that belong with a run's stored findings, in the same transaction.
using AlongFinish = std::function<void(storage::Connection&)>;

// What a completed detection run stores (see DetectionStore::finish_detection).
struct FinishedDetection {
  // Makes the detections to store from the document's detections at the
  // moment of the commit (so the review and manual marks of that moment
  // are what it builds on).
  std::function<std::vector<DetectionInput>(const std::vector<StoredDetection>& current)> merge;
  nlohmann::json detection_inputs;  // the document's `detection_inputs`
  nlohmann::json quality;           // the document's `quality`
  std::map<std::string, std::size_t> rule_hits;  // rule id -> matches
  AlongFinish along;  // may be empty
};

// The Detection record: `id`, `start`, `end`, `original_start`,
// `original_end`, `text`, `pii_type`, `confidence`, `source`, `status`,
// `cluster_id`, `metadata_json`, `rule_id`.
nlohmann::ordered_json to_json(const StoredDetection& detection);
// The Detection record of the changed detection with `propagated`, the list
// of detections the change added.
nlohmann::ordered_json to_json(const ReviewChange& change);
// {`updated_count`, `propagated`}
nlohmann::ordered_json to_json(const BulkChange& change);

// The detections of documents. Their surfaces are stored sealed with the
// storage key, all of one document together (context
// "detections.surfaces:<document id>"). Every change raises the document's
// revision in the same transaction. Calls that open or seal surfaces throw
// SealingError; nothing is changed then. Safe for concurrent use.
class DetectionStore {
 public:
  DetectionStore(storage::Database& database, security::StorageKeyService& keys)
      : database_(database), keys_(keys) {}

  // Replaces all detections of the document in one transaction: fresh ids,
  // cluster ids given anew. Answers the stored list in start order, or
  // nothing when the document does not exist or was purged.
  std::optional<std::vector<StoredDetection>> replace_all(std::string_view document_id,
                                                          const std::vector<DetectionInput>& found);
  std::optional<std::vector<StoredDetection>> replace_all(
      std::string_view document_id, const std::vector<detection::Detection>& found);

  // Ends a detection run in one transaction, serialised with every other
  // change of detections: replaces the document's detections by what
  // `run.merge` makes of the current ones (fresh ids, cluster ids given
  // anew), stores the run's detection inputs and quality, sets the status
  // "detected" and adds the rules' hits. Answers the stored list in start
  // order, or nothing (and nothing changed) when the document does not exist
  // or was purged.
  std::optional<std::vector<StoredDetection>> finish_detection(std::string_view document_id,
                                                               const FinishedDetection& run);

  // The document's detections ordered by start, then end (empty when none or
  // when the document does not exist).
  std::vector<StoredDetection> list(std::string_view document_id);
  std::optional<StoredDetection> get(std::string_view document_id, std::string_view detection_id);

  // Adds a manual detection (status "confirmed", source "manual",
  // confidence 1); it joins the cluster of its surface and type, and its
  // value is marked at its other places (ReviewChange), in the same
  // transaction. Nothing when the document does not exist or was purged.
  std::optional<ReviewChange> add(std::string_view document_id, const ManualDetection& manual);

  // Applies the change. A type change counts as the user's decision: the
  // detection becomes confirmed (unless the change names a status) and
  // moves into the cluster of its surface and new type. A detection that is
  // confirmed afterwards has its value marked at its other places
  // (ReviewChange), in the same transaction. Nothing when either id is
  // unknown.
  std::optional<ReviewChange> update(std::string_view document_id, std::string_view detection_id,
                                     const DetectionChange& change);

  // ConfirmAll: every pending detection becomes confirmed.
  // ConfirmHighConfidence: every pending detection with a confidence of at
  //   least `threshold` becomes confirmed.
  // ResetAll: every confirmed or rejected detection becomes pending.
  // The values of the detections that became confirmed are marked at their
  // other places, in the same transaction. Answers how many changed (the
  // added ones not counted); nothing when the document does not exist.
  std::optional<BulkChange> bulk_update(std::string_view document_id, BulkAction action,
                                        double threshold = 0.0);

  // Stores the places as findings (fresh ids, the cluster of their surface
  // and type), leaving out any place a stored finding overlaps, in one
  // transaction. Answers how many it stored.
  std::size_t add_places(std::string_view document_id, const std::vector<CarriedPlace>& places);

  // Records the PERSON surfaces the document's anonymization replaced: they
  // count as kept (see kept_people.hpp) until the user rejects them.
  void keep_applied(std::string_view document_id, const std::vector<std::string>& people);

  // The names the project's documents other than `document_id` keep that
  // hold a word of `text`, each once: looked up in the project's index by
  // the words of the text (the index made from its documents' findings when
  // it has none yet). Throws SealingError.
  std::vector<std::string> kept_people(std::string_view project_id, std::string_view document_id,
                                       std::string_view text);

 private:
  storage::Database& database_;
  security::StorageKeyService& keys_;
  // Serialises all changes: sealing and reading happen outside the
  // database session, so read-change-write must not interleave.
  std::mutex writes_;
};

// The cluster key of a surface and type: the surface with Unicode white space
// runs folded to one space, trimmed and lower-cased (ASCII and the common
// Latin-1 letters), then "|" and the type. Detections of a document with the
// same key share one cluster_id.
std::string cluster_key(std::string_view surface, std::string_view pii_type);

}  // namespace veskor::backend::documents
