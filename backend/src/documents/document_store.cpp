/*
 * Keeps documents in the database with their text, original bytes and file name sealed by the
 * storage key, each under a context that names the column and the document. create seals
 * everything first and then writes the row in one transaction that also checks the project. find
 * and get read the row in a short session and open the sealed parts after it. File names stored in
 * clear are sealed once, on the first find or list that succeeds at it. remove and purge take what
 * the document kept out of its project's people in the same transaction as the deletion.
 */
#include "documents/document_store.hpp"

#include <algorithm>
#include <future>
#include <memory>

#include "documents/kept_people.hpp"
#include "documents/sealing.hpp"
#include "documents/sealed_filenames.hpp"
#include "storage/after_deletion.hpp"
#include "util/random_id.hpp"
#include "util/utf16.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::documents {
namespace {

// The column order here is the order read_document reads by index (0 to 14), and find reads
// filename_sealed as column 15, so a change of order must change both.
constexpr const char* kSelectDocument =
    "SELECT id, project_id, filename, mime_type, char_count, page_count, warnings_json,"
    " extraction_method, status, detection_inputs_json, quality_json, revision, size_bytes,"
    " created_at, updated_at, filename_sealed FROM documents WHERE id = ?1";

// A sealed column is sealed under a context made of its kind and the document id, e.g.
// "documents.text:abc" for document "abc", and is opened with the same context.
std::string text_context(std::string_view id) { return "documents.text:" + std::string(id); }
std::string original_context(std::string_view id) {
  return "documents.original:" + std::string(id);
}

// Stored as a JSON array of {code, message, params}, the shape warnings_from_json reads back.
nlohmann::json warnings_to_json(const std::vector<DocumentWarning>& warnings) {
  nlohmann::json list = nlohmann::json::array();
  for (const DocumentWarning& w : warnings) {
    list.push_back({{"code", w.code}, {"message", w.message}, {"params", w.params}});
  }
  return list;
}

// Reads leniently: unparseable text gives a discarded value, which is not an array, so no
// warnings; a missing code or message becomes empty, and params that are not strings are dropped.
std::vector<DocumentWarning> warnings_from_json(const std::string& text) {
  std::vector<DocumentWarning> warnings;
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return warnings;
  for (const nlohmann::json& item : list) {
    DocumentWarning w;
    w.code = item.value("code", "");
    w.message = item.value("message", "");
    if (item.contains("params") && item["params"].is_object()) {
      for (const auto& [key, value] : item["params"].items()) {
        if (value.is_string()) w.params[key] = value.get<std::string>();
      }
    }
    warnings.push_back(std::move(w));
  }
  return warnings;
}

// A NULL column and text that does not parse both give nothing.
std::optional<nlohmann::json> optional_json(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(row.column_text(column), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// A NULL page count or extraction method leaves the field unset. The text is not read here, and
// column 2 holds '' for a row whose name is sealed, so find replaces it.
Document read_document(const storage::Statement& row) {
  Document d;
  d.id = row.column_text(0);
  d.project_id = row.column_text(1);
  d.filename = row.column_text(2);
  d.mime_type = row.column_text(3);
  d.char_count = row.column_int64(4);
  if (!row.column_is_null(5)) d.page_count = static_cast<int>(row.column_int64(5));
  d.warnings = warnings_from_json(row.column_text(6));
  if (!row.column_is_null(7)) d.extraction_method = row.column_text(7);
  d.status = row.column_text(8);
  d.detection_inputs = optional_json(row, 9);
  d.quality = optional_json(row, 10);
  d.revision = row.column_int64(11);
  d.size_bytes = row.column_int64(12);
  d.created_at = row.column_text(13);
  d.updated_at = row.column_text(14);
  return d;
}

// The sealed blob in `column` of the document, or nothing when the document
// is missing; an empty vector when the column is NULL (purged).
std::optional<std::vector<unsigned char>> sealed_column(storage::Database& database,
                                                        std::string_view id, const char* column) {
  // Three outcomes: nothing for an unknown id, an empty vector for a NULL column (a purged
  // document), otherwise the sealed bytes.
  auto session = database.session();
  // `column` is one of two fixed names of this file, never outside input.
  storage::Statement query = session.connection().prepare(std::string("SELECT ") + column +
                                                          " FROM documents WHERE id = ?1");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  if (query.column_is_null(0)) return std::vector<unsigned char>{};
  return query.column_blob(0);
}

std::optional<std::string> open_column(storage::Database& database,
                                       security::StorageKeyService& keys, std::string_view id,
                                       const char* column, const std::string& context) {
  auto sealed = sealed_column(database, id, column);
  if (!sealed) return std::nullopt;
  // A purged document gives an empty string rather than nothing, so callers can tell a purged
  // document from a missing one.
  if (sealed->empty()) return std::string();
  return open_or_throw(keys, *sealed, context);
}

// Lets bind_blob take the sealed bytes through Sealed's conversion to a byte span.
std::span<const unsigned char> bytes_of(const security::Sealed& sealed) { return sealed; }

std::optional<std::vector<unsigned char>> optional_blob(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_blob(column);
}

// A summary as read, its file name still sealed (or clear, from before file
// names were sealed).
struct StoredSummary {
  DocumentSummary summary;
  std::optional<std::vector<unsigned char>> sealed_filename;
};

// Newest first; rowid orders documents that share a created_at.
std::vector<StoredSummary> stored_summaries(storage::Database& database, std::string_view project_id) {
  auto session = database.session();
  storage::Statement query = session.connection().prepare(
      "SELECT id, filename, mime_type, status, char_count, created_at, filename_sealed FROM documents"
      " WHERE project_id = ?1 ORDER BY created_at DESC, rowid DESC");
  query.bind(1, project_id);
  std::vector<StoredSummary> list;
  while (query.step()) {
    // The summary starts with the clear filename column; the sealed name, when there is one,
    // replaces it in list_summaries.
    list.push_back({{query.column_text(0), query.column_text(1), query.column_text(2), query.column_text(3),
                     query.column_int64(4), query.column_text(5)},
                    optional_blob(query, 6)});
  }
  return list;
}

}  // namespace

std::string filename_context(std::string_view document_id) {
  return "documents.filename:" + std::string(document_id);
}

nlohmann::ordered_json to_json(const Document& d) {
  nlohmann::ordered_json record;
  record["id"] = d.id;
  record["project_id"] = d.project_id;
  record["text"] = d.text;
  record["filename"] = d.filename;
  record["mime_type"] = d.mime_type;
  record["char_count"] = d.char_count;
  record["page_count"] = d.page_count ? nlohmann::ordered_json(*d.page_count) : nullptr;
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const DocumentWarning& w : d.warnings) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : w.params) params[key] = value;
    warnings.push_back({{"code", w.code}, {"message", w.message}, {"params", params}});
  }
  record["warnings"] = warnings;
  record["extraction_method"] =
      d.extraction_method ? nlohmann::ordered_json(*d.extraction_method) : nullptr;
  record["status"] = d.status;
  record["detection_inputs"] = d.detection_inputs
                                   ? nlohmann::ordered_json::parse(d.detection_inputs->dump())
                                   : nlohmann::ordered_json(nullptr);
  record["quality"] = d.quality ? nlohmann::ordered_json::parse(d.quality->dump())
                                : nlohmann::ordered_json(nullptr);
  record["created_at"] = d.created_at;
  return record;
}

nlohmann::ordered_json to_json(const DocumentSummary& s) {
  return {{"id", s.id},
          {"filename", s.filename},
          {"mime_type", s.mime_type},
          {"status", s.status},
          {"created_at", s.created_at}};
}

std::vector<DocumentSummary> list_summaries(storage::Database& database, security::StorageKeyService& keys,
                                            std::string_view project_id) {
  std::vector<StoredSummary> stored = stored_summaries(database, project_id);
  const bool any_sealed =
      std::any_of(stored.begin(), stored.end(), [](const StoredSummary& s) { return s.sealed_filename.has_value(); });
  // One key for the whole list: opening a short name is cheap, asking for the key is not.
  std::shared_ptr<const security::StorageKey> key;
  // The key is asked for only when at least one row has a sealed name, so a list of clear names
  // needs no key.
  if (any_sealed) key = key_for_many_or_throw(keys, false);
  // A long list is opened in a few parts at once.
  const auto open_part = [&stored, &key](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      StoredSummary& row = stored[i];
      if (row.sealed_filename) {
        row.summary.filename = open_with_or_throw(*key, *row.sealed_filename, filename_context(row.summary.id));
      }
    }
  };
  constexpr std::size_t kRowsPerPart = 512;
  constexpr std::size_t kMostParts = 4;
  // For 1300 rows: 1300/512 = 2 parts and per_part = 650, so one extra task opens rows 650..1300
  // while this thread opens 0..650. For 100 rows the 0 is clamped to 1 part. For 0 rows
  // open_part(0, 0) does nothing. 5000 rows give 9, clamped to 4 parts of 1250.
  const std::size_t parts = std::clamp<std::size_t>(stored.size() / kRowsPerPart, 1, kMostParts);
  const std::size_t per_part = (stored.size() + parts - 1) / parts;
  std::vector<std::future<void>> others;
  for (std::size_t part = 1; part < parts; ++part) {
    others.push_back(std::async(std::launch::async, open_part, part * per_part,
                                std::min(stored.size(), (part + 1) * per_part)));
  }
  open_part(0, std::min(stored.size(), per_part));
  // get rethrows an error thrown in a part, such as SealingError, so one name that cannot be
  // opened fails the whole list.
  for (std::future<void>& other : others) other.get();
  std::vector<DocumentSummary> list;
  list.reserve(stored.size());
  for (StoredSummary& row : stored) list.push_back(std::move(row.summary));
  return list;
}

std::int64_t count_documents(storage::Database& database, std::string_view project_id) {
  auto session = database.session();
  storage::Statement query =
      session.connection().prepare("SELECT COUNT(*) FROM documents WHERE project_id = ?1");
  query.bind(1, project_id);
  // Falls back to 0 if the count query gives no row.
  return query.step() ? query.column_int64(0) : 0;
}

Document DocumentStore::create(const NewDocument& input, const AlongWithRow& along) {
  Document d;
  d.id = util::random_uuid();
  d.project_id = input.project_id;
  d.text = input.text;
  d.filename = input.filename;
  d.mime_type = input.mime_type;
  // Counted in UTF-16 code units, the same unit as detection offsets.
  d.char_count = static_cast<std::int64_t>(util::utf16_length(input.text));
  d.page_count = input.page_count;
  d.warnings = input.warnings;
  d.extraction_method = input.extraction_method;
  d.status = kStatusUploaded;
  d.size_bytes = static_cast<std::int64_t>(input.original_bytes.size());
  d.created_at = d.updated_at = util::now_iso8601();

  // Sealed before the row is written: a failure leaves nothing behind.
  const security::Sealed filename = seal_or_throw(keys_, input.filename, filename_context(d.id));
  const security::Sealed text = seal_or_throw(keys_, input.text, text_context(d.id));
  const security::Sealed original =
      seal_or_throw(keys_, input.original_bytes, original_context(d.id));

  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  storage::Statement project = session.connection().prepare("SELECT 1 FROM projects WHERE id = ?1");
  project.bind(1, d.project_id);
  // Checked inside the transaction; throwing here leaves the transaction uncommitted.
  if (!project.step()) throw UnknownProject();
  // The filename column gets '' and the sealed name goes to filename_sealed through ?3. ?11 fills
  // both created_at and updated_at, and revision starts at 0.
  storage::Statement insert = session.connection().prepare(
      "INSERT INTO documents (id, project_id, filename, mime_type, char_count, page_count,"
      " warnings_json, extraction_method, status, revision, size_bytes, created_at, updated_at,"
      " text_sealed, original_sealed, filename_sealed)"
      " VALUES (?1, ?2, '', ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10, ?11, ?11, ?12, ?13, ?3)");
  insert.bind(1, d.id).bind(2, d.project_id).bind_blob(3, bytes_of(filename)).bind(4, d.mime_type);
  insert.bind(5, d.char_count);
  if (d.page_count) {
    insert.bind(6, static_cast<std::int64_t>(*d.page_count));
  } else {
    insert.bind_null(6);
  }
  insert.bind(7, warnings_to_json(d.warnings).dump());
  if (d.extraction_method) {
    insert.bind(8, *d.extraction_method);
  } else {
    insert.bind_null(8);
  }
  insert.bind(9, d.status).bind(10, d.size_bytes).bind(11, d.created_at);
  insert.bind_blob(12, bytes_of(text)).bind_blob(13, bytes_of(original));
  insert.run();
  // The caller's writes run on the same connection before the commit, so they are stored together
  // with the document or not at all.
  if (along) along(session.connection(), d);
  transaction.commit();
  return d;
}

std::optional<Document> DocumentStore::find(std::string_view id) {
  // Runs the one-time sealing of clear names first. The braces end the session before the name is
  // opened, so the key is fetched without a session open.
  seal_clear_filenames_once();
  std::optional<Document> document;
  std::optional<std::vector<unsigned char>> sealed_filename;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(kSelectDocument);
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    document = read_document(query);
    sealed_filename = optional_blob(query, 15);
  }
  // A row without a sealed name keeps the clear name read from column 2.
  if (sealed_filename) document->filename = open_or_throw(keys_, *sealed_filename, filename_context(document->id));
  return document;
}

std::optional<Document> DocumentStore::get(std::string_view id) {
  auto document = find(id);
  if (!document) return std::nullopt;
  auto opened = text(id);
  // The row and the text are read in separate sessions, so a document deleted between the two
  // reads gives nothing.
  if (!opened) return std::nullopt;  // deleted in between
  document->text = std::move(*opened);
  return document;
}

std::optional<std::string> DocumentStore::text(std::string_view id) {
  return open_column(database_, keys_, id, "text_sealed", text_context(id));
}

std::optional<std::string> DocumentStore::original_bytes(std::string_view id) {
  return open_column(database_, keys_, id, "original_sealed", original_context(id));
}

// A purged document's status is never changed. false means the id is unknown or the document is
// purged.
bool DocumentStore::set_status(std::string_view id, std::string_view status) {
  auto session = database_.session();
  session.connection()
      .prepare("UPDATE documents SET status = ?1, updated_at = ?2 WHERE id = ?3 AND status <> ?4")
      .bind(1, status)
      .bind(2, util::now_iso8601())
      .bind(3, id)
      .bind(4, std::string_view(kStatusPurged))
      .run();
  return session.connection().changes() > 0;
}

// Unlike purge, this does not raise the revision; touch_revision does that separately.
bool DocumentStore::set_detection_inputs(std::string_view id, const nlohmann::json& inputs) {
  auto session = database_.session();
  session.connection()
      .prepare("UPDATE documents SET detection_inputs_json = ?1, updated_at = ?2 WHERE id = ?3")
      .bind(1, inputs.dump())
      .bind(2, util::now_iso8601())
      .bind(3, id)
      .run();
  return session.connection().changes() > 0;
}

bool DocumentStore::set_quality(std::string_view id, const nlohmann::json& quality) {
  auto session = database_.session();
  session.connection()
      .prepare("UPDATE documents SET quality_json = ?1, updated_at = ?2 WHERE id = ?3")
      .bind(1, quality.dump())
      .bind(2, util::now_iso8601())
      .bind(3, id)
      .run();
  return session.connection().changes() > 0;
}

// false when no document has this id.
bool DocumentStore::touch_revision(std::string_view id) {
  auto session = database_.session();
  session.connection()
      .prepare("UPDATE documents SET revision = revision + 1, updated_at = ?1 WHERE id = ?2")
      .bind(1, util::now_iso8601())
      .bind(2, id)
      .run();
  return session.connection().changes() > 0;
}

std::vector<DocumentSummary> DocumentStore::list_by_project(std::string_view project_id) {
  seal_clear_filenames_once();
  return list_summaries(database_, keys_, project_id);
}

void DocumentStore::seal_clear_filenames_once() {
  // A quick check without the lock. seal_clear_filenames checks again under sealing_mutex_, so the
  // sealing runs in one thread only.
  if (clear_filenames_sealed_.load()) return;
  try {
    seal_clear_filenames();
  } catch (const SealingError&) {
    // Not now: the names stay as they are until the key is at hand.
  }
}

void DocumentStore::seal_clear_filenames() {
  std::lock_guard lock(sealing_mutex_);
  if (clear_filenames_sealed_.load()) return;
  documents::seal_clear_filenames(database_, keys_, "documents", [](std::string_view id) { return filename_context(id); });
  // Set only after the sealing succeeded, so a SealingError leaves the flag false and a later call
  // tries again.
  clear_filenames_sealed_.store(true);
}

std::int64_t DocumentStore::count_by_project(std::string_view project_id) {
  return count_documents(database_, project_id);
}

namespace {

// The storage key to take a document's kept people out of its project with,
// or none when it cannot be had (the deletion goes on all the same).
std::shared_ptr<const security::StorageKey> key_to_forget(security::StorageKeyService& keys) {
  // Any result other than a key gives null, and the callers go on without one.
  auto key = keys.key_for_many(false);
  if (auto* found = std::get_if<std::shared_ptr<const security::StorageKey>>(&key)) return *found;
  return nullptr;
}

// Inside the transaction that deletes the document or its findings: what it
// kept leaves its project's people. Without the key the project's row is
// given up, to be made again from the findings that remain.
void forget_kept_people(storage::Connection& connection, const security::StorageKey* key, std::string_view id) {
  // With the key, only this document's share of its project's people is taken out.
  if (key) {
    KeptPeopleTable table(connection, *key);
    if (const auto project_id = table.project_of(id)) table.forget_document(*project_id, id);
    return;
  }
  // Without the key the project's whole row goes, and with it this document's sources. The
  // subquery needs the document row, so this must run before the row is deleted.
  connection
      .prepare("DELETE FROM kept_people WHERE project_id = (SELECT project_id FROM documents WHERE id = ?1)")
      .bind(1, id)
      .run();
  connection.prepare("DELETE FROM kept_people_sources WHERE document_id = ?1").bind(1, id).run();
}

}  // namespace

bool DocumentStore::remove(std::string_view id, const AlongWithRemoval& along) {
  // The key is asked for before the session and transaction are opened.
  const auto key = key_to_forget(keys_);
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  // The caller's writes come first, in the same transaction as the deletion.
  if (along) along(session.connection());
  forget_kept_people(session.connection(), key.get(), id);
  session.connection().prepare("DELETE FROM documents WHERE id = ?1").bind(1, id).run();
  // changes() counts the DELETE. For an unknown id nothing is committed, including the writes of
  // `along` and of forget_kept_people.
  if (session.connection().changes() == 0) return false;
  transaction.commit();
  // Runs only after a successful commit.
  storage::truncate_log_after_deletion(session.connection());
  return true;
}

bool DocumentStore::purge(std::string_view id) {
  // Purging keeps the row and its file name but drops the text, the original bytes and everything
  // derived from them.
  const auto key = key_to_forget(keys_);
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  forget_kept_people(session.connection(), key.get(), id);
  session.connection()
      .prepare(
          "UPDATE documents SET status = ?1, text_sealed = NULL, original_sealed = NULL,"
          " revision = revision + 1, updated_at = ?2 WHERE id = ?3")
      .bind(1, std::string_view(kStatusPurged))
      .bind(2, util::now_iso8601())
      .bind(3, id)
      .run();
  // Checked right after the UPDATE, before the other deletes change the count. An unknown or
  // already deleted id returns false with nothing committed.
  if (session.connection().changes() == 0) return false;
  // Detections and their sealed surfaces go in the same transaction as the text.
  session.connection().prepare("DELETE FROM detections WHERE document_id = ?1").bind(1, id).run();
  session.connection()
      .prepare("DELETE FROM detection_surfaces WHERE document_id = ?1")
      .bind(1, id)
      .run();
  // The stored result holds the surfaces it replaced; it goes with the text.
  session.connection().prepare("DELETE FROM anonymized_results WHERE document_id = ?1").bind(1, id).run();
  transaction.commit();
  return true;
}

}  // namespace veskor::backend::documents
