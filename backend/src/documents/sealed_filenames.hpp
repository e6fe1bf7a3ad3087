#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::documents {

// Seals every file name of `table` still held in the clear (rows of `id`,
// `filename` and `filename_sealed` whose sealed column is NULL) with the
// context `context(id)` gives, empties the clear column, and truncates the
// write-ahead log so the pages with the names in the clear leave the disk.
// `table` is one of the stores' own table names. Throws SealingError when
// the key cannot be had; call without holding a database session.
void seal_clear_filenames(storage::Database& database, security::StorageKeyService& keys, std::string_view table,
                          const std::function<std::string(std::string_view id)>& context);

}  // namespace veskor::backend::documents
