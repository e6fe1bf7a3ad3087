#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "security/key_store.hpp"
#include "security/secret_box.hpp"
#include "storage/database.hpp"

namespace veskor::backend::security {

// Why the storage key cannot serve a request.
enum class KeyProblem {
  CredentialStoreUnavailable,  // the credential store cannot be reached
  KeyRecoveryRequired,         // stored data was sealed with a key that is not there now
  InvalidKey,                  // the offered text is not a storage key
  KeyMismatch,                 // the offered key is not the one the stored data was sealed with
  Unreadable,                  // a sealed value does not open with the key
};

struct SecurityStatus {
  bool has_key = false;                     // the credential store holds a storage key
  bool key_recovery_needed = false;         // stored data needs a key that is not there
  bool credential_store_available = false;  // the credential store answered
};

// The storage key and its use. The key lives only in the credential store;
// the database keeps a check value of the key that sealed its data (from the
// first sealed value on), which tells a missing or different key apart from
// a fresh machine. Sensitive text is sealed only with a key that is safely
// in the credential store; when there is none, storing is refused, never
// done in the clear. Safe for concurrent use.
class StorageKeyService {
 public:
  StorageKeyService(KeyStore& store, storage::Database& database)
      : store_(store), database_(database) {}

  SecurityStatus status();

  // True when data was sealed and its key is missing or a different one.
  // Asks the credential store only when something was sealed and no key it
  // answered is within the store's reuse window.
  bool key_recovery_needed();

  // The key in base64 for a backup. A machine without a key and without
  // sealed data gets its key now.
  std::variant<std::string, KeyProblem> export_key();

  // Puts a backed-up key (base64) into the credential store. Refused when it
  // is not a key, or when stored data was sealed with another key.
  std::optional<KeyProblem> import_key(std::string_view base64);

  // A 32-byte key for one purpose, derived from the storage key (keyed
  // BLAKE2b over `purpose`), so it lives and goes with the key in the
  // credential store. A missing key is made when nothing was sealed yet.
  std::variant<std::array<unsigned char, 32>, KeyProblem> derived_key(std::string_view purpose);

  // Puts a fresh storage key in place of the current one and makes it the
  // one stored data is sealed with; for a wipe of all data, after which
  // nothing sealed with the old key remains.
  std::optional<KeyProblem> rotate_key();

  // Seals sensitive text for the place named by `context` (see seal()).
  std::variant<Sealed, KeyProblem> seal_text(std::string_view plaintext, std::string_view context);

  // Opens what seal_text() sealed for the same context.
  std::variant<std::string, KeyProblem> open_text(std::span<const unsigned char> sealed,
                                                  std::string_view context);

  // The key seal_text() (with `create_missing`) or open_text() would use
  // now, for sealing or opening many values at once with seal() and open()
  // of secret_box.hpp, also where the service cannot be asked (inside a
  // database session). Sealed values stay bound to their context.
  std::variant<std::shared_ptr<const StorageKey>, KeyProblem> key_for_many(bool create_missing);

  // The check value of the key open_text() would use now, or the problem it
  // would answer before trying a value. A value opened earlier with a key of
  // the same check value opens the same way now.
  std::variant<std::vector<unsigned char>, KeyProblem> opening_key_check();

 private:
  // The key for sealing and opening; records its check value. When there is
  // no key and nothing was sealed yet, `create_missing` makes one. Call
  // under mutex_.
  // The key lives in `recent_key_`; the pointer is good while mutex_ is held.
  // A key found less than the store's reuse window ago serves without asking.
  std::variant<const StorageKey*, KeyProblem> usable_key_locked(bool create_missing);
  // Keeps a key the store just answered (and whose check value matched) for reuse.
  const StorageKey* remember_locked(StorageKey key);

  std::optional<std::vector<unsigned char>> stored_check();
  void record_check(const StorageKey& key);

  KeyStore& store_;
  storage::Database& database_;
  std::mutex mutex_;
  std::optional<StorageKey> recent_key_;
  std::chrono::steady_clock::time_point recent_at_;
};

// The check value of a key: a keyed BLAKE2b hash of a fixed text.
std::vector<unsigned char> key_check_value(const StorageKey& key);

}  // namespace veskor::backend::security
