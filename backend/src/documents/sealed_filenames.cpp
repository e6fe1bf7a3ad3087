/*
 * Moves one table's clear-text file names into sealed form in three steps. It reads the unsealed
 * rows in a short session, seals them with one storage key outside any session, then writes them
 * back in one transaction and truncates the log.
 */
#include "documents/sealed_filenames.hpp"

#include <span>
#include <utility>
#include <vector>

#include "documents/sealing.hpp"
#include "storage/sqlite.hpp"

namespace veskor::backend::documents {

void seal_clear_filenames(storage::Database& database, security::StorageKeyService& keys, std::string_view table,
                          const std::function<std::string(std::string_view id)>& context) {
  const std::string name(table);
  std::vector<std::pair<std::string, std::string>> clear;
  {
    // This session ends with the block, because the key service reads the database itself and must
    // be called without a session held.
    auto session = database.session();
    storage::Statement query =
        session.connection().prepare("SELECT id, filename FROM " + name + " WHERE filename_sealed IS NULL");
    while (query.step()) clear.emplace_back(query.column_text(0), query.column_text(1));
  }
  // With no name in the clear, no key is asked for.
  if (clear.empty()) return;
  const auto key = key_for_many_or_throw(keys, false);
  std::vector<std::pair<std::string, security::Sealed>> sealed;
  sealed.reserve(clear.size());
  for (const auto& [id, filename] : clear) sealed.emplace_back(id, security::seal(*key, filename, context(id)));
  auto session = database.session();
  {
    storage::Transaction transaction(session.connection());
    for (const auto& [id, blob] : sealed) {
      // The repeated IS NULL test leaves alone a row that was sealed between the read and this
      // update.
      session.connection()
          .prepare("UPDATE " + name + " SET filename = '', filename_sealed = ?2 WHERE id = ?1 AND filename_sealed IS NULL")
          .bind(1, id)
          .bind_blob(2, std::span<const unsigned char>(blob))
          .run();
    }
    transaction.commit();
  }
  session.connection().checkpoint_and_truncate_log();
}

}  // namespace veskor::backend::documents
