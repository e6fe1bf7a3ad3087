/*
 * Stores each document's detections in the detections table and keeps their matched text apart
 * from it, as one sealed JSON object per document that maps detection id to surface; reads join
 * the two with with_surfaces. Each method that changes detections takes writes_, reads the current
 * rows and surfaces, and builds the new records. It then seals the surfaces and fetches the key
 * before opening a transaction. Inside that transaction it writes rows and surfaces, raises the
 * revision when something changed, and refreshes the document's part in its project's kept people
 * before committing. Confirmed values are carried to their other places in the text as new
 * confirmed detections.
 */
#include "documents/detection_store.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "documents/kept_people.hpp"
#include "documents/propagation.hpp"
#include "documents/sealing.hpp"
#include "rules/rule_store.hpp"
#include "util/random_id.hpp"
#include "util/clock_text.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::documents {
namespace {

// The column order must match the indices 0 to 12 that read_row reads.
constexpr const char* kSelectDetections =
    "SELECT id, document_id, start_unit, end_unit, original_start, original_end, pii_type,"
    " confidence_micros, source, status, cluster_id, metadata_json, rule_id FROM detections";

// The same string is passed when sealing and when opening, so a document's surfaces are always
// sealed and opened under that document's id.
std::string surfaces_context(std::string_view document_id) {
  return "detections.surfaces:" + std::string(document_id);
}

// Confidence is kept as whole millionths, clamped to the range 0 to 1,000,000. For example,
// 0.8765432 becomes 876543, 1.3 becomes 1,000,000, and -0.2 or NaN become 0.
std::int64_t to_micros(double confidence) {
  if (!(confidence >= 0.0)) return 0;  // also NaN
  if (confidence >= 1.0) return 1'000'000;
  return std::llround(confidence * 1e6);
}

std::string new_cluster_id() { return "cluster-" + util::random_hex(8); }

std::optional<std::string> label_of(const std::optional<std::string>& metadata_json) {
  if (!metadata_json) return std::nullopt;
  // Parsed without exceptions: malformed JSON yields a value that is not an object, so it answers
  // no label.
  const nlohmann::json metadata = nlohmann::json::parse(*metadata_json, nullptr, false);
  if (!metadata.is_object()) return std::nullopt;
  const auto label = metadata.find("custom_label");
  if (label == metadata.end() || !label->is_string()) return std::nullopt;
  return label->get<std::string>();
}

// metadata_json with `custom_label` set to `label`, or removed when there is
// none; other keys stay. Null when nothing is left.
std::optional<std::string> with_label(const std::optional<std::string>& metadata_json,
                                      const std::optional<std::string>& label) {
  // Metadata that does not parse as an object is dropped. For example, {"a":1,"custom_label":"x"}
  // with no label gives {"a":1}, and {"custom_label":"x"} alone gives null.
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  if (metadata_json) {
    auto parsed = nlohmann::ordered_json::parse(*metadata_json, nullptr, false);
    if (parsed.is_object()) metadata = std::move(parsed);
  }
  if (label) {
    metadata["custom_label"] = *label;
  } else {
    metadata.erase("custom_label");
  }
  if (metadata.empty()) return std::nullopt;
  return metadata.dump();
}

StoredDetection read_row(const storage::Statement& row) {
  StoredDetection d;
  d.id = row.column_text(0);
  d.document_id = row.column_text(1);
  d.start = row.column_int64(2);
  d.end = row.column_int64(3);
  d.original_start = row.column_int64(4);
  d.original_end = row.column_int64(5);
  d.pii_type = row.column_text(6);
  // Turns the stored millionths back into a fraction. text stays empty here and is filled from the
  // sealed surfaces; custom_label always follows metadata_json.
  d.confidence = static_cast<double>(row.column_int64(7)) / 1e6;
  d.source = row.column_text(8);
  d.status = row.column_text(9);
  if (!row.column_is_null(10)) d.cluster_id = row.column_text(10);
  if (!row.column_is_null(11)) d.metadata_json = row.column_text(11);
  if (!row.column_is_null(12)) d.rule_id = row.column_text(12);
  d.custom_label = label_of(d.metadata_json);
  return d;
}

void bind_optional(storage::Statement& statement, int index,
                   const std::optional<std::string>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind_null(index);
  }
}

void insert_row(storage::Connection& connection, const StoredDetection& d) {
  storage::Statement insert = connection.prepare(
      "INSERT INTO detections (id, document_id, start_unit, end_unit, original_start,"
      " original_end, pii_type, confidence_micros, source, status, cluster_id, metadata_json,"
      " rule_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  insert.bind(1, d.id).bind(2, d.document_id).bind(3, d.start).bind(4, d.end);
  insert.bind(5, d.original_start).bind(6, d.original_end).bind(7, d.pii_type);
  // Confidence goes through to_micros, so the value stored is the same as the one bulk_update
  // compares.
  insert.bind(8, to_micros(d.confidence)).bind(9, d.source).bind(10, d.status);
  bind_optional(insert, 11, d.cluster_id);
  bind_optional(insert, 12, d.metadata_json);
  bind_optional(insert, 13, d.rule_id);
  insert.run();
}

// Whether the document exists and still has its text: a purged document
// takes no detections, so a run that ends after the purge stores nothing.
bool document_exists(storage::Connection& connection, std::string_view document_id) {
  storage::Statement query =
      connection.prepare("SELECT 1 FROM documents WHERE id = ?1 AND status <> ?2");
  query.bind(1, document_id).bind(2, std::string_view(kStatusPurged));
  // step() is true only when a row matched, that is, when the document exists and is not purged.
  return query.step();
}

void raise_revision(storage::Connection& connection, std::string_view document_id) {
  connection.prepare("UPDATE documents SET revision = revision + 1, updated_at = ?1 WHERE id = ?2")
      .bind(1, util::now_iso8601())
      .bind(2, document_id)
      .run();
}

void write_surfaces(storage::Connection& connection, std::string_view document_id,
                    const security::Sealed& sealed) {
  // There is one sealed row per document. A later write replaces the whole object, so callers pass
  // the complete surface map, not only the new entries.
  connection
      .prepare(
          "INSERT INTO detection_surfaces (document_id, sealed) VALUES (?1, ?2)"
          " ON CONFLICT (document_id) DO UPDATE SET sealed = excluded.sealed")
      .bind(1, document_id)
      .bind_blob(2, sealed)
      .run();
}

std::vector<StoredDetection> rows_of(storage::Connection& connection,
                                     std::string_view document_id) {
  // rowid breaks ties between equal spans, so detections with the same start and end always list
  // in insertion order.
  storage::Statement query =
      connection.prepare(std::string(kSelectDetections) +
                         " WHERE document_id = ?1 ORDER BY start_unit, end_unit, rowid");
  query.bind(1, document_id);
  std::vector<StoredDetection> rows;
  while (query.step()) rows.push_back(read_row(query));
  return rows;
}

// Inside a transaction: the document's contribution to its project's kept
// people follows its detections as they are now.
void keep_people(storage::Connection& connection, const security::StorageKey& key, std::string_view document_id,
                 const std::vector<StoredDetection>& detections) {
  KeptPeopleTable table(connection, key);
  const std::optional<std::string> project_id = table.project_of(document_id);
  if (!project_id) return;
  // The applied list already recorded for the document is passed on, so recomputing from the
  // detections does not lose it.
  const std::optional<KeptByDocument> before = table.document(document_id);
  table.set_document(*project_id, document_id,
                     kept_by_document(detections, before ? before->applied : std::vector<std::string>{}));
}

}  // namespace

nlohmann::ordered_json to_json(const StoredDetection& d) {
  nlohmann::ordered_json record = {{"id", d.id},
                                   {"start", d.start},
                                   {"end", d.end},
                                   {"original_start", d.original_start},
                                   {"original_end", d.original_end},
                                   {"text", d.text},
                                   {"pii_type", d.pii_type},
                                   {"confidence", d.confidence},
                                   {"source", d.source},
                                   {"status", d.status}};
  // Absent optional fields appear as JSON null instead of being left out.
  record["cluster_id"] = d.cluster_id ? nlohmann::ordered_json(*d.cluster_id) : nullptr;
  record["metadata_json"] = d.metadata_json ? nlohmann::ordered_json(*d.metadata_json) : nullptr;
  record["rule_id"] = d.rule_id ? nlohmann::ordered_json(*d.rule_id) : nullptr;
  return record;
}

namespace {

nlohmann::ordered_json records_json(const std::vector<StoredDetection>& detections) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const StoredDetection& d : detections) list.push_back(to_json(d));
  return list;
}

}  // namespace

nlohmann::ordered_json to_json(const ReviewChange& change) {
  nlohmann::ordered_json record = to_json(change.detection);
  record["propagated"] = records_json(change.propagated);
  return record;
}

nlohmann::ordered_json to_json(const BulkChange& change) {
  return {{"updated_count", change.updated_count}, {"propagated", records_json(change.propagated)}};
}

// Surfaces are kept as one sealed JSON object {detection id: surface}.
namespace {

std::map<std::string, std::string> surfaces_of(const std::string& opened) {
  // Anything other than an object gives an empty map; entries whose value is not a string are
  // skipped.
  const nlohmann::json object = nlohmann::json::parse(opened, nullptr, false);
  std::map<std::string, std::string> surfaces;
  if (!object.is_object()) return surfaces;
  for (const auto& [id, surface] : object.items()) {
    if (surface.is_string()) surfaces[id] = surface.get<std::string>();
  }
  return surfaces;
}

std::map<std::string, std::string> open_surfaces(storage::Database& database,
                                                 security::StorageKeyService& keys,
                                                 std::string_view document_id) {
  std::vector<unsigned char> sealed;
  {
    // The session ends with the block, before the blob is opened. A document without a surfaces
    // row gives an empty map.
    auto session = database.session();
    storage::Statement query = session.connection().prepare(
        "SELECT sealed FROM detection_surfaces WHERE document_id = ?1");
    query.bind(1, document_id);
    if (!query.step()) return {};
    sealed = query.column_blob(0);
  }
  return surfaces_of(open_or_throw(keys, sealed, surfaces_context(document_id)));
}

security::Sealed seal_surfaces(security::StorageKeyService& keys, std::string_view document_id,
                               const std::map<std::string, std::string>& surfaces) {
  // std::map orders the ids, so the same surfaces always serialize to the same JSON text.
  const nlohmann::json object(surfaces);
  return seal_or_throw(keys, object.dump(), surfaces_context(document_id));
}

std::vector<StoredDetection> with_surfaces(std::vector<StoredDetection> rows,
                                           const std::map<std::string, std::string>& surfaces) {
  for (StoredDetection& d : rows) {
    // Rows without a surface entry keep an empty text.
    if (auto it = surfaces.find(d.id); it != surfaces.end()) d.text = it->second;
  }
  return rows;
}

// The cluster of an existing detection (other than `except_id`) with the
// same key, else a fresh one.
std::string cluster_for(const std::vector<StoredDetection>& others, const std::string& key,
                        std::string_view except_id) {
  // The first match in list order wins. except_id keeps a retyped detection from matching its own
  // row.
  for (const StoredDetection& other : others) {
    if (other.id == except_id || !other.cluster_id) continue;
    if (cluster_key(other.text, other.pii_type) == key) return *other.cluster_id;
  }
  return new_cluster_id();
}

// The document's text, where confirmed values are looked for again; empty
// for a purged or unknown document.
std::string text_of(storage::Database& database, security::StorageKeyService& keys,
                    std::string_view document_id) {
  return DocumentStore(database, keys).text(document_id).value_or("");
}

// The detections that mark the other places of the sources' values.
std::vector<StoredDetection> propagated_records(std::string_view text,
                                                const std::vector<const StoredDetection*>& sources,
                                                const std::vector<StoredDetection>& existing) {
  // Each new record is confirmed and takes its source's type, confidence, source, cluster and
  // label. Its metadata holds only the label, and its offsets equal its original offsets.
  std::vector<StoredDetection> records;
  for (const PropagationPlace& place : propagation_places(text, sources, existing)) {
    const StoredDetection& source = *place.source;
    StoredDetection d;
    d.id = util::random_uuid();
    d.document_id = source.document_id;
    d.start = d.original_start = place.start;
    d.end = d.original_end = place.end;
    d.text = place.text;
    d.pii_type = source.pii_type;
    d.confidence = source.confidence;
    d.source = source.source;
    d.status = kDetectionConfirmed;
    d.cluster_id = source.cluster_id;
    d.metadata_json = with_label(std::nullopt, source.custom_label);
    d.custom_label = source.custom_label;
    records.push_back(std::move(d));
  }
  std::sort(records.begin(), records.end(), [](const StoredDetection& a, const StoredDetection& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return records;
}

}  // namespace

std::optional<std::vector<StoredDetection>> DetectionStore::replace_all(
    std::string_view document_id, const std::vector<detection::Detection>& found) {
  std::vector<DetectionInput> inputs;
  inputs.reserve(found.size());
  // Detector findings all enter as pending.
  for (const detection::Detection& d : found) inputs.push_back({d, kDetectionPending});
  return replace_all(document_id, inputs);
}

namespace {

// The records a replacement stores: fresh ids, one cluster per key, start order.
std::vector<StoredDetection> fresh_records(std::string_view document_id,
                                           const std::vector<DetectionInput>& found) {
  // clusters is local to one call: findings with the same key share one fresh cluster id, and
  // earlier cluster ids are not reused. For example, "Anna Berg" and "anna  berg" of one type
  // share a cluster.
  std::vector<StoredDetection> stored;
  stored.reserve(found.size());
  std::map<std::string, std::string> clusters;  // cluster key -> cluster id
  for (const DetectionInput& input : found) {
    const detection::Detection& f = input.found;
    StoredDetection d;
    d.id = util::random_uuid();
    d.document_id = std::string(document_id);
    d.start = static_cast<std::int64_t>(f.start);
    d.end = static_cast<std::int64_t>(f.end);
    d.original_start = static_cast<std::int64_t>(f.original_start);
    d.original_end = static_cast<std::int64_t>(f.original_end);
    d.text = f.text;
    d.pii_type = f.pii_type;
    // Rounded through millionths, so the returned record carries exactly what insert_row stores.
    d.confidence = static_cast<double>(to_micros(f.confidence)) / 1e6;
    d.source = f.source;
    d.status = input.status;
    d.metadata_json = f.metadata_json;
    d.rule_id = f.rule_id;
    d.custom_label = label_of(d.metadata_json);
    auto [cluster, fresh] = clusters.try_emplace(cluster_key(d.text, d.pii_type));
    if (fresh) cluster->second = new_cluster_id();
    d.cluster_id = cluster->second;
    stored.push_back(std::move(d));
  }
  // stable_sort keeps the input order for findings with equal spans.
  std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return stored;
}

security::Sealed seal_records(security::StorageKeyService& keys, std::string_view document_id,
                              const std::vector<StoredDetection>& stored) {
  std::map<std::string, std::string> surfaces;  // detection id -> surface
  for (const StoredDetection& d : stored) surfaces[d.id] = d.text;
  return seal_surfaces(keys, document_id, surfaces);
}

// Inside a transaction: the document's detections become `stored`.
void write_replacement(storage::Connection& connection, std::string_view document_id,
                       const std::vector<StoredDetection>& stored, const security::Sealed& sealed) {
  // Every row of the document is deleted first, so the detections end up exactly `stored`; the
  // sealed object is replaced with them.
  connection.prepare("DELETE FROM detections WHERE document_id = ?1").bind(1, document_id).run();
  for (const StoredDetection& d : stored) insert_row(connection, d);
  write_surfaces(connection, document_id, sealed);
  raise_revision(connection, document_id);
}

}  // namespace

std::optional<std::vector<StoredDetection>> DetectionStore::replace_all(
    std::string_view document_id, const std::vector<DetectionInput>& found) {
  // The records are built before writes_ is taken. Sealing and fetching the key happen under the
  // lock but before the transaction opens.
  std::vector<StoredDetection> stored = fresh_records(document_id, found);
  std::lock_guard writes(writes_);
  const security::Sealed sealed = seal_records(keys_, document_id, stored);
  const auto key = key_for_many_or_throw(keys_, true);
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  // A purged or unknown document returns before anything is written or committed.
  if (!document_exists(connection, document_id)) return std::nullopt;
  write_replacement(connection, document_id, stored, sealed);
  keep_people(connection, *key, document_id, stored);
  transaction.commit();
  return stored;
}

std::optional<std::vector<StoredDetection>> DetectionStore::finish_detection(
    std::string_view document_id, const FinishedDetection& run) {
  std::lock_guard writes(writes_);
  // Read under the write lock: no change of the detections can slip in
  // between what the run builds on and what it stores.
  std::vector<StoredDetection> stored = fresh_records(document_id, run.merge(list(document_id)));
  const security::Sealed sealed = seal_records(keys_, document_id, stored);
  const auto key = key_for_many_or_throw(keys_, true);
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  if (!document_exists(connection, document_id)) return std::nullopt;
  write_replacement(connection, document_id, stored, sealed);
  connection
      .prepare(
          "UPDATE documents SET detection_inputs_json = ?1, quality_json = ?2, status = ?3,"
          " updated_at = ?4 WHERE id = ?5")
      .bind(1, run.detection_inputs.dump())
      .bind(2, run.quality.dump())
      .bind(3, std::string_view(kStatusDetected))
      .bind(4, util::now_iso8601())
      .bind(5, document_id)
      .run();
  rules::add_hits(connection, run.rule_hits);
  // The optional along callback runs inside the same transaction, so its writes commit or fail
  // together with the detections.
  if (run.along) run.along(connection);
  keep_people(connection, *key, document_id, stored);
  transaction.commit();
  return stored;
}

std::vector<StoredDetection> DetectionStore::list(std::string_view document_id) {
  // The surfaces and the rows are read in two separate sessions.
  const auto surfaces = open_surfaces(database_, keys_, document_id);
  auto session = database_.session();
  return with_surfaces(rows_of(session.connection(), document_id), surfaces);
}

std::optional<StoredDetection> DetectionStore::get(std::string_view document_id,
                                                   std::string_view detection_id) {
  StoredDetection row;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(std::string(kSelectDetections) +
                                                            " WHERE document_id = ?1 AND id = ?2");
    query.bind(1, document_id).bind(2, detection_id);
    // Returns before opening surfaces when the id is not in this document.
    if (!query.step()) return std::nullopt;
    row = read_row(query);
  }
  const auto surfaces = open_surfaces(database_, keys_, document_id);
  if (auto it = surfaces.find(row.id); it != surfaces.end()) row.text = it->second;
  return row;
}

std::optional<ReviewChange> DetectionStore::add(std::string_view document_id,
                                                const ManualDetection& manual) {
  std::lock_guard writes(writes_);
  {
    auto session = database_.session();
    // This early check spares opening text and surfaces for a purged document; the check is
    // repeated inside the transaction.
    if (!document_exists(session.connection(), document_id)) return std::nullopt;
  }
  const std::string text = text_of(database_, keys_, document_id);
  auto surfaces = open_surfaces(database_, keys_, document_id);
  std::vector<StoredDetection> existing;
  {
    auto session = database_.session();
    existing = with_surfaces(rows_of(session.connection(), document_id), surfaces);
  }
  StoredDetection d;
  d.id = util::random_uuid();
  d.document_id = std::string(document_id);
  d.start = d.original_start = manual.start;
  d.end = d.original_end = manual.end;
  d.text = manual.text;
  d.pii_type = manual.pii_type;
  // A manual detection is always confirmed, with confidence 1 and the manual source.
  d.confidence = 1.0;
  d.source = kManualSource;
  d.status = kDetectionConfirmed;
  d.metadata_json = with_label(std::nullopt, manual.custom_label);
  d.custom_label = manual.custom_label;
  d.cluster_id = cluster_for(existing, cluster_key(d.text, d.pii_type), d.id);
  // The new detection is added to existing before propagation, so its own place is among the
  // detections propagation is given.
  existing.push_back(d);
  std::vector<StoredDetection> propagated = propagated_records(text, {&d}, existing);
  surfaces[d.id] = d.text;
  for (const StoredDetection& p : propagated) surfaces[p.id] = p.text;
  const security::Sealed sealed = seal_surfaces(keys_, document_id, surfaces);
  const auto key = key_for_many_or_throw(keys_, true);
  // existing now holds every detection after the insert, which keep_people needs.
  existing.insert(existing.end(), propagated.begin(), propagated.end());

  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  if (!document_exists(connection, document_id)) return std::nullopt;
  insert_row(connection, d);
  for (const StoredDetection& p : propagated) insert_row(connection, p);
  write_surfaces(connection, document_id, sealed);
  keep_people(connection, *key, document_id, existing);
  raise_revision(connection, document_id);
  transaction.commit();
  return ReviewChange{std::move(d), std::move(propagated)};
}

std::optional<ReviewChange> DetectionStore::update(std::string_view document_id,
                                                   std::string_view detection_id,
                                                   const DetectionChange& change) {
  std::lock_guard writes(writes_);
  auto surfaces = open_surfaces(database_, keys_, document_id);
  std::vector<StoredDetection> all;
  {
    auto session = database_.session();
    all = with_surfaces(rows_of(session.connection(), document_id), surfaces);
  }
  auto it = std::find_if(all.begin(), all.end(),
                         [&](const StoredDetection& d) { return d.id == detection_id; });
  if (it == all.end()) return std::nullopt;
  StoredDetection d = *it;
  // A type change also sets the label to change.custom_label, which removes the label when that is
  // absent, confirms the detection and looks up its cluster again. An explicit status is applied
  // after that and wins.
  if (change.pii_type) {
    d.pii_type = *change.pii_type;
    d.metadata_json = with_label(d.metadata_json, change.custom_label);
    d.custom_label = change.custom_label;
    d.status = kDetectionConfirmed;
    d.cluster_id = cluster_for(all, cluster_key(d.text, d.pii_type), d.id);
  }
  if (change.status) d.status = *change.status;
  *it = d;

  std::vector<StoredDetection> propagated;
  std::optional<security::Sealed> sealed;
  if (d.status == kDetectionConfirmed) {
    propagated = propagated_records(text_of(database_, keys_, document_id), {&d}, all);
    for (const StoredDetection& p : propagated) surfaces[p.id] = p.text;
    // update never changes a surface, so the surfaces are sealed again only when propagation adds
    // places.
    if (!propagated.empty()) sealed = seal_surfaces(keys_, document_id, surfaces);
  }
  all.insert(all.end(), propagated.begin(), propagated.end());
  const auto key = key_for_many_or_throw(keys_, true);

  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  storage::Statement statement = connection.prepare(
      "UPDATE detections SET pii_type = ?1, status = ?2, cluster_id = ?3, metadata_json = ?4"
      " WHERE document_id = ?5 AND id = ?6");
  statement.bind(1, d.pii_type).bind(2, d.status);
  bind_optional(statement, 3, d.cluster_id);
  bind_optional(statement, 4, d.metadata_json);
  statement.bind(5, document_id).bind(6, detection_id);
  statement.run();
  // No row matched, so the transaction is left uncommitted and nothing is returned.
  if (connection.changes() == 0) return std::nullopt;
  for (const StoredDetection& p : propagated) insert_row(connection, p);
  if (sealed) write_surfaces(connection, document_id, *sealed);
  raise_revision(connection, document_id);
  keep_people(connection, *key, document_id, all);
  transaction.commit();
  return ReviewChange{std::move(d), std::move(propagated)};
}

std::optional<BulkChange> DetectionStore::bulk_update(std::string_view document_id,
                                                      BulkAction action, double threshold) {
  std::lock_guard writes(writes_);
  // What the action confirms, and the places those values carry over to.
  std::vector<StoredDetection> propagated;
  std::optional<security::Sealed> sealed;
  auto surfaces = open_surfaces(database_, keys_, document_id);
  std::vector<StoredDetection> after;
  {
    auto session = database_.session();
    after = with_surfaces(rows_of(session.connection(), document_id), surfaces);
  }
  if (action == BulkAction::ResetAll) {
    // ResetAll sets every detection back to pending and propagates nothing; previously propagated
    // rows stay.
    for (StoredDetection& d : after) d.status = kDetectionPending;
  } else {
    std::vector<const StoredDetection*> confirmed_now;
    for (StoredDetection& d : after) {
      if (d.status != kDetectionPending) continue;
      // Both sides go through to_micros so that this mirrors the SQL's confidence_micros >= ?2.
      // With threshold 0.9 (900000), a detection at 0.8999996 is stored as 900000 and counts here
      // as it does in the database.
      if (action == BulkAction::ConfirmHighConfidence &&
          to_micros(d.confidence) < to_micros(threshold)) {
        continue;
      }
      d.status = kDetectionConfirmed;
      confirmed_now.push_back(&d);
    }
    if (!confirmed_now.empty()) {
      // All detections confirmed by this action are propagated in one pass, with `after` giving
      // the current statuses.
      propagated = propagated_records(text_of(database_, keys_, document_id), confirmed_now, after);
      for (const StoredDetection& p : propagated) surfaces[p.id] = p.text;
      if (!propagated.empty()) sealed = seal_surfaces(keys_, document_id, surfaces);
    }
  }
  after.insert(after.end(), propagated.begin(), propagated.end());
  const auto key = key_for_many_or_throw(keys_, true);

  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  if (!document_exists(connection, document_id)) return std::nullopt;
  switch (action) {
    case BulkAction::ConfirmAll:
      connection
          .prepare(
              "UPDATE detections SET status = 'confirmed'"
              " WHERE document_id = ?1 AND status = 'pending'")
          .bind(1, document_id)
          .run();
      break;
    case BulkAction::ConfirmHighConfidence:
      connection
          .prepare(
              "UPDATE detections SET status = 'confirmed'"
              " WHERE document_id = ?1 AND status = 'pending' AND confidence_micros >= ?2")
          .bind(1, document_id)
          .bind(2, to_micros(threshold))
          .run();
      break;
    case BulkAction::ResetAll:
      connection
          .prepare(
              "UPDATE detections SET status = 'pending'"
              " WHERE document_id = ?1 AND status <> 'pending'")
          .bind(1, document_id)
          .run();
      break;
  }
  // This is read straight after the UPDATE, because the inserts of propagated rows below would
  // change connection.changes().
  const std::int64_t changed = connection.changes();
  for (const StoredDetection& p : propagated) insert_row(connection, p);
  if (sealed) write_surfaces(connection, document_id, *sealed);
  // The revision stays as it is when the action matched nothing and propagated nothing.
  if (changed > 0 || !propagated.empty()) raise_revision(connection, document_id);
  keep_people(connection, *key, document_id, after);
  transaction.commit();
  return BulkChange{changed, std::move(propagated)};
}

}  // namespace veskor::backend::documents

namespace veskor::backend::documents {

void DetectionStore::keep_applied(std::string_view document_id, const std::vector<std::string>& people) {
  std::lock_guard writes(writes_);
  // list() runs under writes_, so the detections cannot change before the kept people are
  // recomputed.
  const std::vector<StoredDetection> detections = list(document_id);
  const auto key = key_for_many_or_throw(keys_, true);
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  KeptPeopleTable table(connection, *key);
  const std::optional<std::string> project_id = table.project_of(document_id);
  // A document outside any project returns without committing, so nothing is written.
  if (!project_id) return;
  table.set_document(*project_id, document_id, kept_by_document(detections, people));
  transaction.commit();
}

namespace {

// Reads of several rows from one state of the database without the store's
// write lock: a deferred transaction, which writes nothing and lets writers
// on other connections go on; ended on leaving.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(storage::Connection& connection) : connection_(connection) {
    // A plain BEGIN is deferred: the read transaction starts at the first read, and every later
    // read sees the same state.
    connection_.execute_fixed("BEGIN");
  }
  ~ReadSnapshot() {
    try {
      connection_.execute_fixed("ROLLBACK");
    } catch (const storage::SqliteError&) {
      // A read-only transaction that SQLite ended itself leaves nothing behind.
    }
  }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  storage::Connection& connection_;
};

}  // namespace

std::vector<std::string> DetectionStore::kept_people(std::string_view project_id, std::string_view document_id,
                                                     std::string_view text) {
  // The key is fetched with false here, while the writing methods pass true.
  const auto key = key_for_many_or_throw(keys_, false);
  {
    // The project's index and the document's row, read as one state of the
    // store: no write, so no write lock. Only a project without its index (a
    // store from before it) has it made below, under the lock.
    auto session = database_.session();
    storage::Connection& connection = session.connection();
    const ReadSnapshot snapshot(connection);
    KeptPeopleTable table(connection, *key);
    // This is the fast path: an indexed project is answered from the snapshot without taking
    // writes_.
    if (table.indexed(project_id)) return table.names_in(project_id, document_id, text);
  }
  std::lock_guard writes(writes_);
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  KeptPeopleTable table(connection, *key);
  // Looked for again under the lock: another run may have made it meanwhile.
  if (!table.indexed(project_id)) {
    // Made once from the findings of the project's documents (a store from
    // before the index, or an index given up when a deletion had no key).
    storage::Transaction transaction(connection);
    // Any index left for the project is cleared before it is rebuilt, so names from a partial
    // earlier build cannot remain.
    table.clear_index(project_id);
    std::vector<std::string> ids;
    {
      storage::Statement query =
          connection.prepare("SELECT id FROM documents WHERE project_id = ?1 AND status <> ?2");
      query.bind(1, project_id).bind(2, std::string_view(kStatusPurged));
      while (query.step()) ids.push_back(query.column_text(0));
    }
    for (const std::string& id : ids) {
      // A document with no surfaces row is still counted, with empty texts.
      std::map<std::string, std::string> surfaces;
      {
        storage::Statement query = connection.prepare("SELECT sealed FROM detection_surfaces WHERE document_id = ?1");
        query.bind(1, id);
        if (query.step()) {
          const std::optional<std::string> opened = security::open(*key, query.column_blob(0), surfaces_context(id));
          if (!opened) continue;  // a document whose findings do not open teaches nothing
          surfaces = surfaces_of(*opened);
        }
      }
      const std::optional<KeptByDocument> before = table.document(id);
      // Each document keeps its applied list, and its names are added to the project's index.
      const KeptByDocument kept = kept_by_document(with_surfaces(rows_of(connection, id), surfaces),
                                                   before ? before->applied : std::vector<std::string>{});
      table.set_document(project_id, id, kept);
      table.index_names(project_id, kept.names);
    }
    // The project is marked indexed only after every document is processed, inside the same
    // transaction as the rebuild.
    table.mark_indexed(project_id);
    transaction.commit();
  }
  return table.names_in(project_id, document_id, text);
}

}  // namespace veskor::backend::documents

namespace veskor::backend::documents {

std::size_t DetectionStore::add_places(std::string_view document_id, const std::vector<CarriedPlace>& places) {
  // Returns before taking writes_ when there is nothing to add.
  if (places.empty()) return 0;
  std::lock_guard writes(writes_);
  const std::string text = text_of(database_, keys_, document_id);
  auto surfaces = open_surfaces(database_, keys_, document_id);
  std::vector<StoredDetection> all;
  {
    auto session = database_.session();
    all = with_surfaces(rows_of(session.connection(), document_id), surfaces);
  }
  std::vector<StoredDetection> added;
  for (const CarriedPlace& place : places) {
    // Spans are half-open: an existing 10 to 15 and a place 15 to 20 do not overlap, so the place
    // is added. Places overlapping an earlier place in the same call are skipped too.
    const auto overlaps = [&](const StoredDetection& d) { return d.start < place.end && place.start < d.end; };
    if (std::any_of(all.begin(), all.end(), overlaps) || std::any_of(added.begin(), added.end(), overlaps)) continue;
    std::optional<std::string> value = util::utf16_slice(text, place.start, place.end);
    // A place whose span yields no slice of the text is skipped.
    if (!value) continue;
    StoredDetection d;
    d.id = util::random_uuid();
    d.document_id = std::string(document_id);
    d.start = d.original_start = place.start;
    d.end = d.original_end = place.end;
    d.text = std::move(*value);
    d.pii_type = place.pii_type;
    d.confidence = static_cast<double>(to_micros(place.confidence)) / 1e6;
    d.source = place.source;
    d.status = place.status;
    d.metadata_json = with_label(std::nullopt, place.custom_label);
    d.custom_label = place.custom_label;
    const std::string key = cluster_key(d.text, d.pii_type);
    const auto same = std::find_if(added.begin(), added.end(),
                                   [&](const StoredDetection& a) { return cluster_key(a.text, a.pii_type) == key; });
    // A place with the same key as one added in this call takes that place's cluster; otherwise an
    // existing detection's cluster is used, else a fresh one.
    d.cluster_id = same != added.end() ? same->cluster_id : cluster_for(all, key, d.id);
    surfaces[d.id] = d.text;
    added.push_back(std::move(d));
  }
  if (added.empty()) return 0;
  const security::Sealed sealed = seal_surfaces(keys_, document_id, surfaces);
  const auto key = key_for_many_or_throw(keys_, true);
  all.insert(all.end(), added.begin(), added.end());

  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  // Returns 0 for a document purged meanwhile; the count returned is how many places were stored.
  if (!document_exists(connection, document_id)) return 0;
  for (const StoredDetection& d : added) insert_row(connection, d);
  write_surfaces(connection, document_id, sealed);
  raise_revision(connection, document_id);
  keep_people(connection, *key, document_id, all);
  transaction.commit();
  return added.size();
}

}  // namespace veskor::backend::documents
