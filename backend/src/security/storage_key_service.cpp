/*
 * Finds, checks, creates and applies the storage key: the credential store holds the key, and row
 * 1 of storage_key_check in the database holds its check value. Every public method takes mutex_,
 * and the *_locked helpers assume it is held. usable_key_locked is the common path: it reuses
 * recent_key_ within the store's reuse window, or else asks the store, compares the answer with
 * the check value, records one on first use and caches the key. status, export_key, import_key and
 * rotate_key drop the cached key first, so they act on the store's current answer.
 */
#include "security/storage_key_service.hpp"

#include <sodium.h>

#include "log.hpp"

namespace veskor::backend::security {
namespace {

// Changing this text changes every check value, so recorded values would stop matching their keys.
constexpr std::string_view kCheckText = "veskor storage key check v1";

// The size test comes first because sodium_memcmp compares a fixed length; a stored blob of
// another length, or an empty one, never matches.
bool matches(const StorageKey& key, const std::vector<unsigned char>& check) {
  const std::vector<unsigned char> value = key_check_value(key);
  return value.size() == check.size() &&
         sodium_memcmp(value.data(), check.data(), value.size()) == 0;
}

KeyLookup look_up(KeyStore& store) {
  KeyLookup lookup = store.load();
  // Only Unavailable is logged; Absent is the ordinary answer on a machine that has no key yet.
  if (lookup.status == KeyLookup::Status::Unavailable) {
    log_line("the credential store is not available: " + lookup.error);
  }
  return lookup;
}

}  // namespace

std::vector<unsigned char> key_check_value(const StorageKey& key) {
  std::vector<unsigned char> value(crypto_generichash_BYTES);
  // The storage key is the hashing key and kCheckText the message, so the stored value depends on
  // the key without containing it.
  crypto_generichash(value.data(), value.size(),
                     reinterpret_cast<const unsigned char*>(kCheckText.data()), kCheckText.size(),
                     key.bytes().data(), key.bytes().size());
  return value;
}

std::optional<std::vector<unsigned char>> StorageKeyService::stored_check() {
  auto session = database_.session();
  storage::Statement query =
      session.connection().prepare("SELECT fingerprint FROM storage_key_check WHERE id = 1");
  // No row means nothing was ever sealed, which every caller here treats as a fresh machine.
  if (!query.step()) return std::nullopt;
  return query.column_blob(0);
}

void StorageKeyService::record_check(const StorageKey& key) {
  auto session = database_.session();
  // OR IGNORE keeps the first recorded value, so a different key can never overwrite it;
  // rotate_key deletes the row first for that reason.
  session.connection()
      .prepare("INSERT OR IGNORE INTO storage_key_check (id, fingerprint) VALUES (1, ?1)")
      .bind_blob(1, key_check_value(key))
      .run();
}

SecurityStatus StorageKeyService::status() {
  std::lock_guard lock(mutex_);
  recent_key_.reset();  // the store's answer now counts
  const KeyLookup lookup = look_up(store_);
  const auto check = stored_check();
  SecurityStatus status;
  status.credential_store_available = lookup.status != KeyLookup::Status::Unavailable;
  status.has_key = lookup.status == KeyLookup::Status::Found;
  // Recovery is reported only when a check value exists and the store has no key or a different
  // one; an unavailable store gives false, as its contents are unknown.
  status.key_recovery_needed =
      check.has_value() &&
      (lookup.status == KeyLookup::Status::Absent ||
       (lookup.status == KeyLookup::Status::Found && !matches(*lookup.key, *check)));
  return status;
}

bool StorageKeyService::key_recovery_needed() {
  std::lock_guard lock(mutex_);
  // A key the store answered within its reuse window matched the check value.
  const auto window = store_.reuse_window();
  // A cached key matched the check value when it was cached, so it answers without reading the
  // database; a zero window turns reuse off.
  if (recent_key_ && window.count() > 0 && std::chrono::steady_clock::now() - recent_at_ < window) return false;
  const auto check = stored_check();
  // With nothing sealed, no key can be missing, so the store is not asked at all.
  if (!check) return false;
  recent_key_.reset();
  KeyLookup lookup = look_up(store_);
  if (lookup.status == KeyLookup::Status::Absent) return true;
  // Unavailable gives false: a store that cannot answer is no evidence of a lost key.
  if (lookup.status != KeyLookup::Status::Found) return false;
  if (!matches(*lookup.key, *check)) return true;
  remember_locked(std::move(*lookup.key));
  return false;
}

std::variant<std::string, KeyProblem> StorageKeyService::export_key() {
  std::lock_guard lock(mutex_);
  recent_key_.reset();
  KeyLookup lookup = look_up(store_);
  const auto check = stored_check();
  switch (lookup.status) {
    case KeyLookup::Status::Unavailable:
      return KeyProblem::CredentialStoreUnavailable;
    case KeyLookup::Status::Found:
      // A key that does not open the stored data is no backup of it.
      if (check && !matches(*lookup.key, *check)) return KeyProblem::KeyRecoveryRequired;
      return lookup.key->to_base64();
    case KeyLookup::Status::Absent:
      break;
  }
  // An absent key alongside a check value means sealed data exists whose key is gone; a new key
  // could not open it.
  if (check) return KeyProblem::KeyRecoveryRequired;
  // The new key is saved but no check value is recorded; that happens when usable_key_locked first
  // finds it.
  StorageKey fresh = StorageKey::generate();
  if (auto error = store_.save(fresh)) {
    log_line("the storage key could not be stored: " + *error);
    return KeyProblem::CredentialStoreUnavailable;
  }
  return fresh.to_base64();
}

std::optional<KeyProblem> StorageKeyService::import_key(std::string_view base64) {
  // Parsed before taking the lock, since decoding touches no shared state.
  std::optional<StorageKey> key = StorageKey::from_base64(base64);
  if (!key) return KeyProblem::InvalidKey;
  std::lock_guard lock(mutex_);
  recent_key_.reset();
  const auto check = stored_check();
  // Without a check value, any well-formed key is accepted and saved.
  if (check && !matches(*key, *check)) return KeyProblem::KeyMismatch;
  if (auto error = store_.save(*key)) {
    log_line("the storage key could not be stored: " + *error);
    return KeyProblem::CredentialStoreUnavailable;
  }
  return std::nullopt;
}

const StorageKey* StorageKeyService::remember_locked(StorageKey key) {
  recent_key_ = std::move(key);
  recent_at_ = std::chrono::steady_clock::now();
  // The pointer aims into recent_key_ and stays good only until it is next reset or assigned, so
  // callers use it within the same lock hold.
  return &*recent_key_;
}

std::variant<const StorageKey*, KeyProblem> StorageKeyService::usable_key_locked(bool create_missing) {
  const auto window = store_.reuse_window();
  if (recent_key_ && window.count() > 0 && std::chrono::steady_clock::now() - recent_at_ < window) {
    return &*recent_key_;
  }
  recent_key_.reset();
  KeyLookup lookup = look_up(store_);
  const auto check = stored_check();
  switch (lookup.status) {
    case KeyLookup::Status::Unavailable:
      return KeyProblem::CredentialStoreUnavailable;
    case KeyLookup::Status::Found:
      if (check && !matches(*lookup.key, *check)) return KeyProblem::KeyRecoveryRequired;
      // From here on this key is the one of record, and a different key later found in the store
      // reports recovery as needed.
      if (!check) record_check(*lookup.key);
      return remember_locked(std::move(*lookup.key));
    case KeyLookup::Status::Absent:
      break;
  }
  if (check) return KeyProblem::KeyRecoveryRequired;
  // Nothing was sealed yet, so there is nothing to open either.
  if (!create_missing) return KeyProblem::Unreadable;
  // Saved before it is recorded, so a failed save leaves no check value pointing at a key the
  // store does not hold.
  StorageKey fresh = StorageKey::generate();
  if (auto error = store_.save(fresh)) {
    log_line("the storage key could not be stored: " + *error);
    return KeyProblem::CredentialStoreUnavailable;
  }
  record_check(fresh);
  return remember_locked(std::move(fresh));
}

std::variant<std::array<unsigned char, 32>, KeyProblem> StorageKeyService::derived_key(
    std::string_view purpose) {
  std::lock_guard lock(mutex_);
  auto key = usable_key_locked(true);
  if (auto* problem = std::get_if<KeyProblem>(&key)) return *problem;
  std::array<unsigned char, 32> derived{};
  const StorageKey& storage_key = *std::get<const StorageKey*>(key);
  // The same purpose and key always give the same 32 bytes, so a derived key need not be stored
  // anywhere.
  crypto_generichash(derived.data(), derived.size(),
                     reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(),
                     storage_key.bytes().data(), storage_key.bytes().size());
  return derived;
}

std::optional<KeyProblem> StorageKeyService::rotate_key() {
  std::lock_guard lock(mutex_);
  recent_key_.reset();
  StorageKey fresh = StorageKey::generate();
  // Saving before touching the check row means a failed save leaves the old key and its check
  // value together.
  if (auto error = store_.save(fresh)) {
    log_line("the storage key could not be stored: " + *error);
    return KeyProblem::CredentialStoreUnavailable;
  }
  {
    auto session = database_.session();
    // Clearing the row lets record_check's INSERT OR IGNORE write the new key's value; this
    // session ends before record_check opens its own.
    session.connection().execute_fixed("DELETE FROM storage_key_check");
  }
  record_check(fresh);
  return std::nullopt;
}

std::variant<Sealed, KeyProblem> StorageKeyService::seal_text(std::string_view plaintext,
                                                              std::string_view context) {
  std::lock_guard lock(mutex_);
  auto key = usable_key_locked(true);
  if (auto* problem = std::get_if<KeyProblem>(&key)) return *problem;
  return seal(*std::get<const StorageKey*>(key), plaintext, context);
}

std::variant<std::string, KeyProblem> StorageKeyService::open_text(
    std::span<const unsigned char> sealed, std::string_view context) {
  std::lock_guard lock(mutex_);
  // Opening passes false: a new key could not open anything already sealed, and with nothing
  // sealed there is nothing to open.
  auto key = usable_key_locked(false);
  if (auto* problem = std::get_if<KeyProblem>(&key)) return *problem;
  std::optional<std::string> text = open(*std::get<const StorageKey*>(key), sealed, context);
  // Every failed open is reported as Unreadable, whether the cause is another key, another context
  // or changed bytes.
  if (!text) return KeyProblem::Unreadable;
  return std::move(*text);
}

std::variant<std::shared_ptr<const StorageKey>, KeyProblem> StorageKeyService::key_for_many(
    bool create_missing) {
  std::lock_guard lock(mutex_);
  auto key = usable_key_locked(create_missing);
  if (auto* problem = std::get_if<KeyProblem>(&key)) return *problem;
  // The caller gets its own copy in separate guarded memory, because the cached key's pointer is
  // good only while the lock is held.
  return std::make_shared<const StorageKey>(std::get<const StorageKey*>(key)->duplicate());
}

std::variant<std::vector<unsigned char>, KeyProblem> StorageKeyService::opening_key_check() {
  std::lock_guard lock(mutex_);
  auto key = usable_key_locked(false);
  if (auto* problem = std::get_if<KeyProblem>(&key)) return *problem;
  return key_check_value(*std::get<const StorageKey*>(key));
}

}  // namespace veskor::backend::security
