/*
 * Keeps the storage key in the desktop secret service as base64 text, under one entry found by its
 * "service" and "account" attributes. load() sorts the answer into three outcomes: the service
 * failed (Unavailable, with its message), no usable entry (Absent, also when the stored text does
 * not parse as a key), or a key (Found). save() replaces the entry and turns a libsecret error or
 * a refusal into a message. Both go through the same schema, so they address the same entry.
 */
#include "security/libsecret_key_store.hpp"

#include "log.hpp"

namespace veskor::backend::security {
namespace {

constexpr const char* kEntryLabel = "Veskor document storage key";

// Frees the GError it is handed, so the caller must not touch it afterwards.
std::string take_error(GError* error) {
  std::string message = error->message ? error->message : "unknown error";
  g_error_free(error);
  return message;
}

}  // namespace

const SecretSchema& storage_key_schema() {
  // SECRET_SCHEMA_DONT_MATCH_NAME makes look-ups match on the attributes alone, not on the schema
  // name.
  static const SecretSchema schema = {"org.freedesktop.Secret.Generic",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return schema;
}

KeyLookup LibsecretKeyStore::load() {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(&storage_key_schema(), nullptr, &error, "service",
                                              kKeyService, "account", kKeyAccount, nullptr);
  if (error != nullptr) {
    // A failed look-up may still have returned text; it is freed so it is not left in memory.
    if (secret != nullptr) secret_password_free(secret);
    return {KeyLookup::Status::Unavailable, std::nullopt, take_error(error)};
  }
  if (secret == nullptr) return {KeyLookup::Status::Absent, std::nullopt, {}};
  std::optional<StorageKey> key = StorageKey::from_base64(secret);
  secret_password_free(secret);  // wipes the text before it frees it
  // A malformed entry counts as Absent, not Unavailable.
  if (!key) {
    log_line("the credential store holds an entry for the storage key that is not a key");
    return {KeyLookup::Status::Absent, std::nullopt, {}};
  }
  return {KeyLookup::Status::Found, std::move(key), {}};
}

std::optional<std::string> LibsecretKeyStore::save(const StorageKey& key) {
  std::string text = key.to_base64();
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(
      &storage_key_schema(), SECRET_COLLECTION_DEFAULT, kEntryLabel, text.c_str(), nullptr, &error,
      "service", kKeyService, "account", kKeyAccount, nullptr);
  // The base64 copy of the key is wiped whether or not the store took it.
  sodium_memzero(text.data(), text.size());
  if (error != nullptr) return take_error(error);
  // The call can report failure without setting an error.
  if (!stored) return std::string("the credential store did not take the key");
  return std::nullopt;
}

}  // namespace veskor::backend::security
