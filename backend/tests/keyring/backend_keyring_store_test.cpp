/*
 * Tests LibsecretKeyStore against a real libsecret keyring, looked up by the service and account
 * attributes. Each test first clears that entry. The test then checks that load reports Absent on
 * an empty keyring, that save and load round-trip a key, and that a second save replaces the
 * first. It also checks that a value that is not a key reads as Absent. raw_entry reads the stored
 * secret straight from libsecret, bypassing the store, so the test can see the stored form.
 */
#include <gtest/gtest.h>

#include "security/libsecret_key_store.hpp"

namespace veskor::backend::security {
namespace {

// Runs inside the private keyring session of with_keyring.sh.
class KeyringStore : public ::testing::Test {
 protected:
  // Clearing the entry first keeps each test independent of earlier runs and other tests. The
  // streamed error->message is only evaluated when the assertion fails, and that happens only when
  // error is non-null.
  void SetUp() override {
    GError* error = nullptr;
    secret_password_clear_sync(&storage_key_schema(), nullptr, &error, "service", kKeyService,
                               "account", kKeyAccount, nullptr);
    ASSERT_EQ(error, nullptr) << error->message;
  }

  // Returns nullopt when no entry exists. The gchar secret is copied into a std::string and then
  // released with secret_password_free.
  static std::optional<std::string> raw_entry() {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(&storage_key_schema(), nullptr, &error, "service",
                                                kKeyService, "account", kKeyAccount, nullptr);
    EXPECT_EQ(error, nullptr);
    if (secret == nullptr) return std::nullopt;
    std::string text = secret;
    secret_password_free(secret);
    return text;
  }

  LibsecretKeyStore store_;
};

TEST_F(KeyringStore, AbsentThenStoredThenReplaced) {
  KeyLookup empty = store_.load();
  EXPECT_EQ(empty.status, KeyLookup::Status::Absent) << empty.error;

  const StorageKey first = StorageKey::generate();
  ASSERT_EQ(store_.save(first), std::nullopt);
  KeyLookup found = store_.load();
  ASSERT_EQ(found.status, KeyLookup::Status::Found) << found.error;
  EXPECT_TRUE(found.key->same_as(first));
  EXPECT_EQ(raw_entry(), first.to_base64()) << "kept as base64 under service and account";

  const StorageKey second = StorageKey::generate();
  ASSERT_EQ(store_.save(second), std::nullopt);
  KeyLookup replaced = store_.load();
  ASSERT_EQ(replaced.status, KeyLookup::Status::Found);
  EXPECT_TRUE(replaced.key->same_as(second)) << "one entry, replaced whole";
}

// Writes a non-key string under the same attributes. load must report it as Absent, not as Found
// or an error.
TEST_F(KeyringStore, AnEntryThatIsNoKeyCountsAsAbsent) {
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_sync(&storage_key_schema(), SECRET_COLLECTION_DEFAULT,
                                         "damaged", "not a key", nullptr, &error, "service",
                                         kKeyService, "account", kKeyAccount, nullptr));
  EXPECT_EQ(store_.load().status, KeyLookup::Status::Absent);
}

}  // namespace
}  // namespace veskor::backend::security
