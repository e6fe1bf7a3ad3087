/*
 * Checks that a Services instance started again over the same data directory settles work left
 * mid-detection, and that changing a batch's status stores its items too. Each test runs a first
 * Services inside an inner scope, drives documents and batch items into chosen states, copies the
 * credential store's entry out and lets the scope end. A second Services is then started over the
 * same directory with that entry, and the test reads back what the start made of the stored rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services.hpp"
#include "support/memory_key_store.hpp"
#include "support/temp_dir.hpp"
#include "support/test_services.hpp"

namespace veskor::backend {
namespace {

// Services over a data directory that outlives them, as across restarts;
// the credential store's entry is handed from one start to the next.
struct Started {
  // Owns the running services; destroying it ends this start.
  std::unique_ptr<Services> services;
  // Points into the key store handed to services, so it is read only while services is still
  // alive.
  testing::MemoryKeyStore* keys = nullptr;
};

// A key of std::nullopt gives an empty credential store, as on a first launch; a later start
// passes the entry the earlier one left.
Started start(const std::filesystem::path& dir, const std::optional<std::string>& key) {
  auto store = std::make_unique<testing::MemoryKeyStore>();
  store->entry = key;
  // The pointer is taken before the std::move below, after which store no longer holds the object.
  testing::MemoryKeyStore* keys = store.get();
  return {std::make_unique<Services>(ServiceOptions{dir, std::move(store), testing::test_machine_facts()}), keys};
}

// Creates a plain-text document in the "default" project whose original bytes equal its text, and
// returns the new id.
std::string make_document(Services& services, const std::string& text) {
  documents::NewDocument document;
  document.project_id = "default";
  document.text = text;
  document.original_bytes = text;
  document.filename = "a.txt";
  document.mime_type = "text/plain";
  return services.documents().create(document).id;
}

// A service that stopped during detection leaves documents "detecting";
// the next start puts each back to the status its data shows, and batch
// items left "detecting" are offered for detection again, unless their
// document's detection was stored: those, like an item whose "detected"
// was not yet written, are "detected".
TEST(InterruptedWork, DocumentsAndBatchItemsLeftInDetectionAreResetAtStart) {
  testing::TempDir dir;
  const auto data = dir.path() / "data";
  std::string never_detected, detected_before, anonymized_before, settled, batch_id;
  std::optional<std::string> key;
  {
    // First start, with an empty credential store.
    Started first = start(data, std::nullopt);
    Services& services = *first.services;
    never_detected = make_document(services, "eins");
    detected_before = make_document(services, "zwei");
    anonymized_before = make_document(services, "drei");
    settled = make_document(services, "vier");

    // Only these two documents get stored detection inputs; never_detected has none, and the
    // different statuses expected after restart rest on that difference.
    services.documents().set_detection_inputs(detected_before, {{"language", "both"}});
    services.documents().set_detection_inputs(anonymized_before, {{"language", "both"}});
    // Anonymizing must yield a ResultView, so this document carries a stored result and is
    // expected back as anonymized.
    ASSERT_TRUE(std::holds_alternative<anonymization::ResultView>(
        services.anonymization().anonymize(anonymized_before, {})));
    // settled is moved to detected and left there, as the control that the restart must not
    // change.
    services.documents().set_status(settled, documents::kStatusDetected);
    // Forcing three documents to detecting stands for a service that stopped mid-detection.
    for (const auto& id : {never_detected, detected_before, anonymized_before}) {
      services.documents().set_status(id, documents::kStatusDetecting);
    }

    auto& store = services.batches().store();
    // Four items of 4 bytes each; their indexes 0 to 3 are used below.
    const auto batch = store.create("default", {{"a.txt", 4}, {"b.txt", 4}, {"c.txt", 4}, {"d.txt", 4}});
    batch_id = batch.id;
    // Item 0: tied to never_detected and left detecting. Item 1: detected with no document. Item
    // 2: tied to detected_before and left detecting. Item 3: tied to settled, detecting then
    // detected.
    store.mark_uploaded(batch.items[0].id, never_detected);
    store.update_item(batch.id, batch.items[0].id, batches::kItemDetecting, std::nullopt);
    store.update_item(batch.id, batch.items[1].id, batches::kItemDetected, std::nullopt);
    store.mark_uploaded(batch.items[2].id, detected_before);
    store.update_item(batch.id, batch.items[2].id, batches::kItemDetecting, std::nullopt);
    store.mark_uploaded(batch.items[3].id, settled);
    store.update_item(batch.id, batch.items[3].id, batches::kItemDetecting, std::nullopt);
    // update_item returns the batch as it stands after the change, so item 3 can be checked before
    // the restart.
    const auto shown = store.update_item(batch.id, batch.items[3].id, batches::kItemDetected, std::nullopt);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->items[3].status, batches::kItemDetected);
    // The key is copied out before first is destroyed at the closing brace.
    key = first.keys->entry;
  }

  // Second start over the same directory, with the key the first one left.
  Started second = start(data, key);
  Services& services = *second.services;
  struct Case {
    std::string id;
    const char* status;
  };
  for (const Case& c : {Case{never_detected, documents::kStatusUploaded}, Case{detected_before, documents::kStatusDetected},
                        Case{anonymized_before, documents::kStatusAnonymized}, Case{settled, documents::kStatusDetected}}) {
    EXPECT_EQ(services.documents().find(c.id)->status, c.status) << c.id;
  }
  const auto batch = services.batches().store().get(batch_id);
  ASSERT_TRUE(batch);
  // Item 0's document had no detection stored, so it is offered for detection again as uploaded
  // and keeps its document id.
  EXPECT_EQ(batch->items[0].status, batches::kItemUploaded);
  EXPECT_EQ(batch->items[0].document_id, never_detected);
  EXPECT_EQ(batch->items[1].status, batches::kItemDetected);
  // Item 2 is settled to detected because its document's detection was stored.
  EXPECT_EQ(batch->items[2].status, batches::kItemDetected);
  EXPECT_EQ(batch->items[3].status, batches::kItemDetected);
  EXPECT_EQ(batch->items[3].document_id, settled);
}

// A batch's status change writes the items' statuses the store held in
// memory, so a finished batch is whole on disk.
TEST(InterruptedWork, AFinishedBatchIsStoredWithItsItems) {
  testing::TempDir dir;
  const auto data = dir.path() / "data";
  std::string batch_id;
  std::optional<std::string> key;
  {
    Started first = start(data, std::nullopt);
    Services& services = *first.services;
    const std::string document = make_document(services, "eins");
    services.documents().set_status(document, documents::kStatusDetected);
    auto& store = services.batches().store();
    const auto batch = store.create("default", {{"a.txt", 4}});
    batch_id = batch.id;
    store.mark_uploaded(batch.items[0].id, document);
    store.update_item(batch.id, batch.items[0].id, batches::kItemDetected, std::nullopt);
    // Setting the batch to completed must succeed, and is expected to write the items' in-memory
    // statuses as well.
    ASSERT_TRUE(store.set_status(batch.id, batches::kBatchCompleted));
    // Read back without the start's own settling of items.
    auto session = services.database().session();
    // Queries batch_items directly, so the value comes from disk and not from the store's memory.
    storage::Statement row = session.connection().prepare("SELECT status FROM batch_items WHERE batch_id = ?1");
    row.bind(1, batch_id);
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.column_text(0), batches::kItemDetected);
    key = first.keys->entry;
  }
  // The restarted store must show the batch completed and its item still detected.
  Started second = start(data, key);
  const auto batch = second.services->batches().store().get(batch_id);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->status, batches::kBatchCompleted);
  EXPECT_EQ(batch->items[0].status, batches::kItemDetected);
}

}  // namespace
}  // namespace veskor::backend
