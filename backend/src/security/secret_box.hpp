#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "security/storage_key.hpp"

namespace veskor::backend::security {

// Sealed text as stored: a format byte (1), a random 24-byte nonce, then the
// XChaCha20-Poly1305 ciphertext with its 16-byte tag.
using Sealed = std::vector<unsigned char>;

inline constexpr unsigned char kSealedFormat = 1;

// Encrypts and authenticates `plaintext`. `context` names where the value
// belongs (such as "documents.text:<id>"); it is authenticated, not stored,
// so a sealed value copied to another place no longer opens.
Sealed seal(const StorageKey& key, std::string_view plaintext, std::string_view context);

// The plaintext, or nothing when the value was sealed with another key, for
// another context, or was changed in any way.
std::optional<std::string> open(const StorageKey& key, std::span<const unsigned char> sealed,
                                std::string_view context);

}  // namespace veskor::backend::security
