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

}  // namespace veskor::backend::documents
