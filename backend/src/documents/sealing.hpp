#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "security/secret_box.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::documents {

// Seals `plaintext` for `context`; throws SealingError when the key cannot
// be had. Call without holding a database session: the key service reads
// the database itself.
security::Sealed seal_or_throw(security::StorageKeyService& keys, std::string_view plaintext,
                               const std::string& context);

// Opens what seal_or_throw() sealed; throws SealingError.
std::string open_or_throw(security::StorageKeyService& keys, std::span<const unsigned char> sealed,
                          const std::string& context);

// The current time as ISO 8601 UTC text, such as "2026-12-14T18:30:00Z".
std::string now_iso8601();

}  // namespace veskor::backend::documents
