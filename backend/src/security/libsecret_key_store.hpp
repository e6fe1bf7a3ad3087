#pragma once

#include <libsecret/secret.h>

#include "security/key_store.hpp"

namespace veskor::backend::security {

// The entry's attributes in the desktop credential store.
inline constexpr const char* kKeyService = "veskor-backend";
inline constexpr const char* kKeyAccount = "storage-key-v1";

// The schema of the entry: found by its "service" and "account" attributes.
const SecretSchema& storage_key_schema();

// The storage key in the desktop's secret service (over the session bus),
// as the base64 text of the key. A look-up is a round trip to another
// process, so a key it answered serves the sealing, opening and intake
// checks of the next second too (the security status always asks).
class LibsecretKeyStore final : public KeyStore {
 public:
  KeyLookup load() override;
  std::optional<std::string> save(const StorageKey& key) override;
  std::chrono::milliseconds reuse_window() const override { return std::chrono::seconds(1); }
};

}  // namespace veskor::backend::security
