/*
 * Checks the storage-key service against an in-memory credential store whose reachability, stored
 * entry and reuse window each test sets directly, and which counts its saves and loads. The
 * fixture reaches both the service and that store through one TestServices bundle, so whatever a
 * test does to the store (removing, replacing or damaging the entry) is what the service sees on
 * its next look-up. The tests go from a fresh machine, where the key is created when first needed,
 * through an unreachable store and a lost key, to restoring a key by import. They end with a check
 * value that outlives the store.
 */
#include <gtest/gtest.h>

#include "security/storage_key_service.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::security {
namespace {

// The storage key's life with a credential store whose answers the test
// decides (the real store is exercised by the keyring tests).
class StorageKeyServiceTest : public ::testing::Test {
 protected:
  // Both accessors return references into services_, so every call in a test talks to the same
  // service and the same store.
  StorageKeyService& keys() { return services_.services().storage_key(); }
  testing::MemoryKeyStore& store() { return services_.memory_key_store(); }

  // On a KeyProblem this records a failure without stopping the test and hands back a default
  // Sealed, so the lines after it still run.
  Sealed seal_ok(const std::string& text, const std::string& context) {
    auto sealed = keys().seal_text(text, context);
    EXPECT_TRUE(std::holds_alternative<Sealed>(sealed));
    return std::holds_alternative<Sealed>(sealed) ? std::get<Sealed>(sealed) : Sealed{};
  }
  // Reads status() once and compares all three flags, in the order: has a key, recovery needed,
  // store available.
  void expect_status(bool has_key, bool recovery, bool available) {
    const SecurityStatus status = keys().status();
    EXPECT_EQ(status.has_key, has_key);
    EXPECT_EQ(status.key_recovery_needed, recovery);
    EXPECT_EQ(status.credential_store_available, available);
  }

  testing::TestServices services_;
};

// Works for any variant result that may hold a KeyProblem; a success yields nullopt, so comparing
// a success with an expected problem fails.
template <typename T>
std::optional<KeyProblem> problem_of(const T& result) {
  if (auto* p = std::get_if<KeyProblem>(&result)) return *p;
  return std::nullopt;
}

// On a fresh machine the status shows no key but a reachable store; export_key creates and saves
// the key once, and later exports and sealing reuse it.
TEST_F(StorageKeyServiceTest, FreshMachineGetsItsKeyWhenFirstNeeded) {
  expect_status(false, false, true);
  EXPECT_FALSE(keys().key_recovery_needed());
  auto exported = keys().export_key();
  ASSERT_TRUE(std::holds_alternative<std::string>(exported));
  // One save, and the exported text is exactly the entry the store holds.
  EXPECT_EQ(store().saves, 1);
  EXPECT_EQ(*store().entry, std::get<std::string>(exported));
  expect_status(true, false, true);
  EXPECT_EQ(std::get<std::string>(keys().export_key()), std::get<std::string>(exported))
      << "the same key again";

  const Sealed sealed = seal_ok("Max Mustermann", "documents.text:1");
  EXPECT_EQ(store().saves, 1) << "sealing used the existing key";
  auto opened = keys().open_text(sealed, "documents.text:1");
  ASSERT_TRUE(std::holds_alternative<std::string>(opened));
  EXPECT_EQ(std::get<std::string>(opened), "Max Mustermann");
  // The context is bound into the sealed value: opening with a different context gives Unreadable
  // rather than some other plaintext.
  EXPECT_EQ(problem_of(keys().open_text(sealed, "documents.text:2")), KeyProblem::Unreadable);
}

// A store whose look-ups are costly lets a key it answered serve sealing,
// opening and the intake check for its reuse window; the security status
// always asks, and what it hears counts from then on.
TEST_F(StorageKeyServiceTest, AKeyServesForTheStoresReuseWindowAndTheStatusAlwaysAsks) {
  // With a one-hour reuse window, the key fetched or created by the first seal serves the calls
  // that follow without another load.
  store().reuse = std::chrono::hours(1);
  const Sealed sealed = seal_ok("Max Mustermann", "c");
  // Loads are counted only after the first seal, so the later comparison covers just the calls
  // within the window.
  const int loads = store().loads;
  seal_ok("Erika Musterfrau", "c");
  EXPECT_TRUE(std::holds_alternative<std::string>(keys().open_text(sealed, "c")));
  EXPECT_FALSE(keys().key_recovery_needed());
  EXPECT_EQ(store().loads, loads) << "no look-up within the window";

  store().entry.reset();  // the entry is removed behind the service's back
  // status() looks the entry up even inside the window and finds it gone; because data was already
  // sealed, seal and open then refuse with KeyRecoveryRequired.
  expect_status(false, true, true);
  EXPECT_TRUE(keys().key_recovery_needed());
  EXPECT_EQ(problem_of(keys().seal_text("Max", "c")), KeyProblem::KeyRecoveryRequired);
  EXPECT_EQ(problem_of(keys().open_text(sealed, "c")), KeyProblem::KeyRecoveryRequired);
}

// Sealing on an empty store creates and saves a key first; decoding the stored entry and opening
// with the free function open shows the seal used that same key.
TEST_F(StorageKeyServiceTest, SealingWithoutAnyKeyCreatesAndStoresOneFirst) {
  const Sealed sealed = seal_ok("Erika Musterfrau", "c");
  ASSERT_TRUE(store().entry);
  auto key = StorageKey::from_base64(*store().entry);
  ASSERT_TRUE(key);
  EXPECT_EQ(open(*key, sealed, "c"), "Erika Musterfrau") << "sealed with the stored key";
}

TEST_F(StorageKeyServiceTest, UnreachableStoreRefusesEverythingAndStoresNothing) {
  store().reachable = false;
  expect_status(false, false, false);
  EXPECT_EQ(problem_of(keys().export_key()), KeyProblem::CredentialStoreUnavailable);
  EXPECT_EQ(problem_of(keys().seal_text("Max Mustermann", "c")),
            KeyProblem::CredentialStoreUnavailable);
  // A well-formed key gets CredentialStoreUnavailable, but garbage is InvalidKey even while the
  // store is unreachable, so the text is checked before the store is asked.
  EXPECT_EQ(keys().import_key(StorageKey::generate().to_base64()),
            KeyProblem::CredentialStoreUnavailable);
  EXPECT_EQ(keys().import_key("garbage"), KeyProblem::InvalidKey);

  // Nothing was recorded as sealed, so a later reachable store starts fresh.
  store().reachable = true;
  // No refused call left a record of sealed data, so once the store is back the service reports
  // neither a key nor a need for recovery, and the next seal creates a key.
  expect_status(false, false, true);
  seal_ok("x", "c");
  expect_status(true, false, true);
}

TEST_F(StorageKeyServiceTest, LostKeyNeedsRecoveryAndOnlyTheRightKeyRestores) {
  const Sealed sealed = seal_ok("Max Mustermann", "documents.text:1");
  const std::string original = *store().entry;

  // has_key is what status reports after the loss: a replaced entry still decodes as a key, while
  // a removed or damaged one does not.
  struct Loss {
    const char* name;
    std::function<void()> apply;
    bool has_key;
  };
  const std::vector<Loss> losses = {
      {"entry removed", [&] { store().entry.reset(); }, false},
      {"entry replaced by another key", [&] { store().entry = StorageKey::generate().to_base64(); },
       true},
      {"entry damaged", [&] { store().entry = "not a key"; }, false},
  };
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.name);
    loss.apply();
    // Every kind of loss asks for recovery, because the key that sealed the data is no longer what
    // the store holds.
    expect_status(loss.has_key, true, true);
    EXPECT_TRUE(keys().key_recovery_needed());
    EXPECT_EQ(problem_of(keys().export_key()), KeyProblem::KeyRecoveryRequired)
        << "no backup of a wrong key";
    EXPECT_EQ(problem_of(keys().seal_text("more", "c")), KeyProblem::KeyRecoveryRequired);
    EXPECT_EQ(problem_of(keys().open_text(sealed, "documents.text:1")),
              KeyProblem::KeyRecoveryRequired);
    // A well-formed but different key is KeyMismatch, while a too-short text is InvalidKey.
    EXPECT_EQ(keys().import_key(StorageKey::generate().to_base64()), KeyProblem::KeyMismatch);
    EXPECT_EQ(keys().import_key("AAAA"), KeyProblem::InvalidKey);

    // Blanks and a newline around the key are accepted and stripped: the store ends up holding the
    // original, which also restores the state for the next loss in the loop.
    EXPECT_EQ(keys().import_key("  " + original + "\n"), std::nullopt);
    EXPECT_EQ(*store().entry, original);
    expect_status(true, false, true);
    auto opened = keys().open_text(sealed, "documents.text:1");
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_EQ(std::get<std::string>(opened), "Max Mustermann");
  }
}

// Before anything is sealed, import accepts any valid key and replaces the one export_key has just
// created.
TEST_F(StorageKeyServiceTest, AnyKeyMayBeRestoredBeforeDataExists) {
  ASSERT_TRUE(std::holds_alternative<std::string>(keys().export_key()));
  const std::string backup = StorageKey::generate().to_base64();
  EXPECT_EQ(keys().import_key(backup), std::nullopt);
  EXPECT_EQ(*store().entry, backup) << "the restored key replaced the unused one";
  expect_status(true, false, true);
}

// The record that data was sealed lives in the data directory, not in the store: a new Services on
// the same directory with an empty store still asks for recovery.
TEST_F(StorageKeyServiceTest, CheckValueSurvivesAReopenedStore) {
  seal_ok("Max Mustermann", "c");
  store().entry.reset();
  Services reopened(ServiceOptions{services_.data_dir(),
                                   std::make_unique<testing::MemoryKeyStore>(),
                                   testing::test_machine_facts()});
  EXPECT_TRUE(reopened.storage_key().status().key_recovery_needed);
}

}  // namespace
}  // namespace veskor::backend::security
