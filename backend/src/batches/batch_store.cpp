/*
 * Keeps batches and their items in the database. Each item's filename is sealed with the storage
 * key under a context holding the item id. The sealed name is stored as a blob, and the clear
 * column is written as ''. read builds a batch from its head row and its items in position order,
 * opens sealed names, and then overlays statuses held only in memory. update_item keeps
 * "detecting" and, when the document agrees, "detected" in that memory instead of writing them.
 * set_status writes held "detected" into the rows. reset_interrupted_items repairs item states in
 * the database. name_key tries once per store to seal clear names left in the table.
 */
#include "batches/batch_store.hpp"

#include <array>

#include "documents/document_store.hpp"
#include "documents/sealing.hpp"
#include "documents/sealed_filenames.hpp"
#include "util/clock_text.hpp"
#include "util/random_id.hpp"

namespace veskor::backend::batches {
namespace {

constexpr std::array<const char*, 3> kBatchStatuses = {kBatchRunning, kBatchCompleted, kBatchCancelled};
constexpr std::array<const char*, 5> kItemStatuses = {kItemQueued, kItemUploaded, kItemDetecting, kItemDetected,
                                                     kItemFailed};

template <std::size_t N>
bool one_of(const std::array<const char*, N>& words, std::string_view word) {
  for (const char* w : words) {
    if (word == w) return true;
  }
  return false;
}

nlohmann::ordered_json nullable(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

std::optional<std::string> optional_text(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_text(column);
}

// The same context string, which holds the item id, is used both to seal and to open an item's
// filename.
std::string filename_context(std::string_view item_id) { return "batch_items.filename:" + std::string(item_id); }

// Only updated_at changes; callers run it inside their own transaction.
void touch(storage::Connection& connection, std::string_view batch_id) {
  connection.prepare("UPDATE batches SET updated_at = ?2 WHERE id = ?1")
      .bind(1, batch_id)
      .bind(2, util::now_iso8601())
      .run();
}

}  // namespace

bool is_batch_status(std::string_view status) { return one_of(kBatchStatuses, status); }
bool is_item_status(std::string_view status) { return one_of(kItemStatuses, status); }

nlohmann::ordered_json to_json(const Batch& batch) {
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const BatchItem& item : batch.items) {
    // A missing document_id or error_code is written as JSON null.
    items.push_back({{"id", item.id},
                     {"position", item.position},
                     {"filename", item.filename},
                     {"size_bytes", item.size_bytes},
                     {"status", item.status},
                     {"document_id", nullable(item.document_id)},
                     {"error_code", nullable(item.error_code)}});
  }
  return {{"id", batch.id},
          {"project_id", batch.project_id},
          {"status", batch.status},
          {"created_at", batch.created_at},
          {"updated_at", batch.updated_at},
          {"items", std::move(items)}};
}

Batch BatchStore::create(const std::string& project_id, const std::vector<NewItem>& items) {
  Batch batch;
  batch.id = util::random_uuid();
  batch.project_id = project_id;
  batch.created_at = batch.updated_at = util::now_iso8601();
  // The names are sealed before the session: the key service reads the database itself.
  const auto key = documents::key_for_many_or_throw(keys_, true);
  std::vector<std::pair<BatchItem, security::Sealed>> made_items;
  std::int64_t position = 0;
  for (const NewItem& item : items) {
    // Positions count from 0 in the order the items are given; every new item starts queued, with
    // no document and no error code.
    BatchItem made{util::random_uuid(), position++, item.filename, item.size_bytes, kItemQueued, {}, {}};
    security::Sealed sealed = security::seal(*key, made.filename, filename_context(made.id));
    made_items.emplace_back(std::move(made), std::move(sealed));
  }
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  connection
      .prepare(
          "INSERT INTO batches (id, project_id, status, created_at, updated_at, seq)"
          " VALUES (?1, ?2, ?3, ?4, ?4, (SELECT COALESCE(MAX(seq), 0) + 1 FROM batches))")
      .bind(1, batch.id)
      .bind(2, project_id)
      .bind(3, std::string_view(kBatchRunning))
      .bind(4, batch.created_at)
      .run();
  for (auto& [made, sealed] : made_items) {
    connection
        .prepare(
            "INSERT INTO batch_items (id, batch_id, position, filename, size_bytes, status, filename_sealed)"
            " VALUES (?1, ?2, ?3, '', ?5, ?6, ?4)")
        .bind(1, made.id)
        .bind(2, batch.id)
        .bind(3, made.position)
        .bind_blob(4, std::span<const unsigned char>(sealed))
        .bind(5, made.size_bytes)
        .bind(6, made.status)
        .run();
    // The returned batch carries the clear filenames that were sealed.
    batch.items.push_back(std::move(made));
  }
  transaction.commit();
  return batch;
}

BatchStore::NameKey BatchStore::name_key() {
  // A failed sealing leaves the flag false, so the next call tries again.
  if (!clear_filenames_sealed_.load()) {
    try {
      seal_clear_filenames();
    } catch (const documents::SealingError&) {
      // The names stay as they are until the key is at hand.
    }
  }
  auto key = keys_.key_for_many(false);
  // A key problem is returned with a null key; read throws it only when it meets a sealed name.
  if (auto* problem = std::get_if<security::KeyProblem>(&key)) return {nullptr, *problem};
  return {std::move(std::get<std::shared_ptr<const security::StorageKey>>(key))};
}

void BatchStore::seal_clear_filenames() {
  // The flag is checked again under the mutex, so the sealing runs at most once after it succeeds.
  std::lock_guard lock(sealing_mutex_);
  if (clear_filenames_sealed_.load()) return;
  documents::seal_clear_filenames(database_, keys_, "batch_items", [](std::string_view id) { return filename_context(id); });
  clear_filenames_sealed_.store(true);
}

std::optional<Batch> BatchStore::read(storage::Connection& connection, std::string_view id,
                                      const NameKey& key) {
  storage::Statement head =
      connection.prepare("SELECT id, project_id, status, created_at, updated_at FROM batches WHERE id = ?1");
  head.bind(1, id);
  if (!head.step()) return std::nullopt;
  Batch batch{head.column_text(0), head.column_text(1), head.column_text(2), head.column_text(3),
              head.column_text(4), {}};
  storage::Statement rows = connection.prepare(
      "SELECT id, position, filename, size_bytes, status, document_id, error_code, filename_sealed"
      " FROM batch_items WHERE batch_id = ?1 ORDER BY position");
  rows.bind(1, id);
  while (rows.step()) {
    // The filename comes from the clear column first and is replaced below when a sealed blob is
    // present.
    batch.items.push_back({rows.column_text(0), rows.column_int64(1), rows.column_text(2), rows.column_int64(3),
                           rows.column_text(4), optional_text(rows, 5), optional_text(rows, 6)});
    if (!rows.column_is_null(7)) {
      BatchItem& item = batch.items.back();
      if (!key.key) throw documents::SealingError(key.problem);
      item.filename = documents::open_with_or_throw(*key.key, rows.column_blob(7), filename_context(item.id));
    }
  }
  // Held statuses replace the stored one and clear error_code in the result only; the rows are not
  // changed.
  std::lock_guard lock(held_mutex_);
  for (BatchItem& item : batch.items) {
    if (auto held = held_.find(item.id); held != held_.end()) {
      item.status = held->second;
      item.error_code.reset();
    }
  }
  return batch;
}

void BatchStore::hold_status(std::string_view item_id, const char* status) {
  std::lock_guard lock(held_mutex_);
  // A null status drops the hold.
  if (status) held_.insert_or_assign(std::string(item_id), status);
  else held_.erase(std::string(item_id));
}

std::optional<Batch> BatchStore::get(std::string_view id) {
  // name_key may seal names through the database itself, so it runs before this session is taken.
  const auto key = name_key();
  auto session = database_.session();
  return read(session.connection(), id, key);
}

std::vector<Batch> BatchStore::list(const std::optional<std::string>& project_id,
                                    const std::optional<std::string>& status) {
  const auto key = name_key();
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  // A null parameter turns its filter off.
  storage::Statement query = connection.prepare(
      "SELECT id FROM batches WHERE (?1 IS NULL OR project_id = ?1) AND (?2 IS NULL OR status = ?2)"
      " ORDER BY seq DESC");
  if (project_id) query.bind(1, *project_id);
  else query.bind_null(1);
  if (status) query.bind(2, *status);
  else query.bind_null(2);
  std::vector<std::string> ids;
  while (query.step()) ids.push_back(query.column_text(0));
  std::vector<Batch> batches;
  for (const std::string& id : ids) {
    // An id whose batch can no longer be read is left out.
    if (auto batch = read(connection, id, key)) batches.push_back(std::move(*batch));
  }
  return batches;
}

std::optional<Batch> BatchStore::set_status(std::string_view id, std::string_view status) {
  const auto key = name_key();
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  connection.prepare("UPDATE batches SET status = ?2, updated_at = ?3 WHERE id = ?1")
      .bind(1, id)
      .bind(2, status)
      .bind(3, util::now_iso8601())
      .run();
  // An unknown id answers nothing, and the transaction is not committed.
  if (connection.changes() == 0) return std::nullopt;
  // The items' "detected" held in memory go with it.
  std::vector<std::string> written;
  {
    storage::Statement items = connection.prepare("SELECT id FROM batch_items WHERE batch_id = ?1");
    items.bind(1, id);
    std::lock_guard lock(held_mutex_);
    while (items.step()) {
      std::string item_id = items.column_text(0);
      // Only held "detected" is written; held "detecting" stays in memory.
      if (auto held = held_.find(item_id); held != held_.end() && held->second == kItemDetected) {
        written.push_back(std::move(item_id));
      }
    }
  }
  for (const std::string& item_id : written) {
    connection.prepare("UPDATE batch_items SET status = ?2, error_code = NULL WHERE id = ?1")
        .bind(1, item_id)
        .bind(2, std::string_view(kItemDetected))
        .run();
  }
  transaction.commit();
  // Holds are dropped only after the commit, so if the commit throws, reads still show "detected".
  for (const std::string& item_id : written) hold_status(item_id, nullptr);
  return read(connection, id, key);
}

std::optional<Batch> BatchStore::update_item(std::string_view batch_id, std::string_view item_id,
                                             std::string_view status, const std::optional<std::string>& error_code) {
  const auto key = name_key();
  auto session = database_.session();
  storage::Connection& connection = session.connection();
  // These two statuses may be held in memory instead of written, when the item's document agrees.
  if (status == kItemDetecting || status == kItemDetected) {
    storage::Statement item = connection.prepare(
        "SELECT d.status FROM batch_items i LEFT JOIN documents d ON d.id = i.document_id"
        " WHERE i.id = ?2 AND i.batch_id = ?1");
    item.bind(1, batch_id).bind(2, item_id);
    // An unknown item, or an item of another batch, answers nothing.
    if (!item.step()) return std::nullopt;
    const std::optional<std::string> document_status = optional_text(item, 0);
    // "detecting" is always held; "detected" only when the linked document is detected or
    // anonymized. An item without a document gives a null status through the LEFT JOIN and is
    // written instead.
    const bool restart_agrees = status == kItemDetecting || document_status == documents::kStatusDetected ||
                                document_status == documents::kStatusAnonymized;
    if (restart_agrees) {
      // Held without a write, so updated_at does not change.
      hold_status(item_id, status == kItemDetecting ? kItemDetecting : kItemDetected);
      return read(connection, batch_id, key);
    }
  }
  storage::Transaction transaction(connection);
  {
    storage::Statement update =
        connection.prepare("UPDATE batch_items SET status = ?3, error_code = ?4 WHERE id = ?2 AND batch_id = ?1");
    update.bind(1, batch_id).bind(2, item_id).bind(3, status);
    // error_code is kept only for failed items; for example, "queued" with an error code stores
    // NULL.
    if (error_code && status == kItemFailed) update.bind(4, *error_code);
    else update.bind_null(4);
    update.run();
  }
  if (connection.changes() == 0) return std::nullopt;
  touch(connection, batch_id);
  transaction.commit();
  // After a write, any hold is dropped so the written status shows.
  hold_status(item_id, nullptr);
  return read(connection, batch_id, key);
}

bool BatchStore::remove(std::string_view id) {
  auto session = database_.session();
  session.connection().prepare("DELETE FROM batches WHERE id = ?1").bind(1, id).run();
  return session.connection().changes() > 0;
}

std::optional<std::string> BatchStore::item_project(std::string_view item_id) {
  auto session = database_.session();
  storage::Statement query = session.connection().prepare(
      "SELECT b.project_id FROM batch_items i JOIN batches b ON b.id = i.batch_id WHERE i.id = ?1");
  query.bind(1, item_id);
  if (!query.step()) return std::nullopt;
  return query.column_text(0);
}

bool BatchStore::mark_uploaded(std::string_view item_id, std::string_view document_id) {
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  // The overload taking a connection lets a caller put the update in its own transaction; this one
  // opens its own.
  if (!mark_uploaded(session.connection(), item_id, document_id)) return false;
  transaction.commit();
  return true;
}

bool BatchStore::mark_uploaded(storage::Connection& connection, std::string_view item_id,
                               std::string_view document_id) {
  connection
      .prepare("UPDATE batch_items SET status = ?2, document_id = ?3, error_code = NULL WHERE id = ?1")
      .bind(1, item_id)
      .bind(2, std::string_view(kItemUploaded))
      .bind(3, document_id)
      .run();
  if (connection.changes() == 0) return false;
  std::optional<std::string> batch_id;
  {
    storage::Statement owner = connection.prepare("SELECT batch_id FROM batch_items WHERE id = ?1");
    owner.bind(1, item_id);
    // The owning batch is looked up so its updated_at can be touched.
    if (owner.step()) batch_id = owner.column_text(0);
  }
  if (batch_id) touch(connection, *batch_id);
  // The hold is dropped even before the caller commits its transaction.
  hold_status(item_id, nullptr);
  return true;
}

// Repairs item states in the database from the statuses stored there. "detecting" becomes
// "uploaded" first, and then uploaded items whose document is detected or anonymized become
// "detected". Because of this order, an item that was detecting and whose document is detected
// ends as "detected" and is counted twice in the returned total.
std::int64_t BatchStore::reset_interrupted_items(storage::Database& database) {
  auto session = database.session();
  storage::Connection& connection = session.connection();
  storage::Transaction transaction(connection);
  connection.prepare("UPDATE batch_items SET status = ?2 WHERE status = ?1")
      .bind(1, std::string_view(kItemDetecting))
      .bind(2, std::string_view(kItemUploaded))
      .run();
  std::int64_t changed = connection.changes();
  connection
      .prepare(
          "UPDATE batch_items SET status = ?2, error_code = NULL WHERE status = ?1 AND document_id IN"
          " (SELECT id FROM documents WHERE status IN (?3, ?4))")
      .bind(1, std::string_view(kItemUploaded))
      .bind(2, std::string_view(kItemDetected))
      .bind(3, std::string_view(documents::kStatusDetected))
      .bind(4, std::string_view(documents::kStatusAnonymized))
      .run();
  changed += connection.changes();
  transaction.commit();
  return changed;
}

}  // namespace veskor::backend::batches
