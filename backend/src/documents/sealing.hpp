#pragma once

#include <cstdint>
#include <memory>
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

// The storage key for sealing or opening many values at once (see
// StorageKeyService::key_for_many); throws SealingError. Call without holding
// a database session; the key serves inside one.
std::shared_ptr<const security::StorageKey> key_for_many_or_throw(security::StorageKeyService& keys,
                                                                   bool create_missing);

// Opens a value sealed for `context` with a key had from
// key_for_many_or_throw(); throws SealingError.
std::string open_with_or_throw(const security::StorageKey& key, std::span<const unsigned char> sealed,
                               const std::string& context);

}  // namespace veskor::backend::documents
