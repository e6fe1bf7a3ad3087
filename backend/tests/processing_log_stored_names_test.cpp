// File names where the service keeps them (documents, batch items, the
// processing log): shown through the API, sealed at rest, and gone from
// every file of the data folder once their document, its project or all data
// is deleted, with the log's chain still verifying. Also for a data folder
// from before names were sealed, whose log chain covered the names.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "processing_log/chain.hpp"
#include "processing_log/log_entry.hpp"
#include "security/storage_key.hpp"
#include "server/auth.hpp"
#include "storage/sqlite.hpp"
#include "support/files_holding.hpp"
#include "support/memory_key_store.hpp"
#include "support/running_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::testing {
namespace {

using Json = nlohmann::json;
// Both values go into the server config in start() and into auth_, so every request carries the
// pair the server expects.
constexpr const char* kToken = "names-token";
constexpr const char* kLaunch = "names-launch";

// Services and a server over one data folder that outlives them, so the
// service can be stopped, its files changed and started again.
class StoredNames : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  // A new key store gets the key entry saved by the last stop(), so a restarted service opens the
  // same storage key and can read what the earlier run sealed; store_ stays a plain pointer
  // because the services take ownership of the store.
  void start() {
    auto store = std::make_unique<MemoryKeyStore>();
    store->entry = key_entry_;
    store_ = store.get();
    services_ = std::make_unique<Services>(ServiceOptions{data_dir(), std::move(store), test_machine_facts()});
    ServerConfig config;
    config.api_token = kToken;
    config.launch_id = kLaunch;
    config.web_root = data_dir();
    // The server is built over *services_, and stop() destroys it before the services.
    server_ = std::make_unique<RunningServer>(config, *services_);
    client_ = std::make_unique<httplib::Client>(server_->client());
  }

  // The key entry is copied out before services_ is reset, since the store belongs to the services
  // and store_ would dangle afterwards; the rest is torn down in the reverse of the order start()
  // built it.
  void stop() {
    if (store_) key_entry_ = store_->entry;
    client_.reset();
    server_.reset();
    services_.reset();
    store_ = nullptr;
  }

  std::filesystem::path data_dir() const { return dir_.path() / "data"; }

  // A failed request records a failure and yields null; the body is parsed without exceptions, so
  // a non-JSON answer gives a discarded value instead of aborting the test.
  Json answer(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    return Json::parse(res->body, nullptr, false);
  }
  Json get(const std::string& path, int status = 200) { return answer(client_->Get(path.c_str(), auth_), status); }
  Json post(const std::string& path, const Json& body, int status) {
    return answer(client_->Post(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json del(const std::string& path, int status = 200) { return answer(client_->Delete(path.c_str(), auth_), status); }

  // The pasted text is fixed; only the file name and project vary, and the new document's id is
  // read from the 201 answer.
  std::string paste(const std::string& filename, const std::string& project_id) {
    return post("/api/documents/paste",
                {{"text", "Schreiben vom 3. Mai wegen der Frist."}, {"filename", filename}, {"project_id", project_id}},
                201)["id"];
  }

  // The log's document_created entry of the document.
  Json created_entry(const std::string& document_id) {
    // Looks only at the entries of this one answer; when the document is missing it records a
    // failure and returns null, so the caller's own check fails too instead of crashing.
    const Json page = get("/api/processing-log?operation=document_created");
    for (const Json& entry : page["entries"]) {
      if (entry["document_id"] == document_id) return entry;
    }
    ADD_FAILURE() << "no entry for " << document_id;
    return nullptr;
  }

  TempDir dir_;
  // Holds the storage key between a stop() and the next start(), and is what
  // make_names_clear_as_before receives to derive the log's signing key.
  std::optional<std::string> key_entry_;
  MemoryKeyStore* store_ = nullptr;
  std::unique_ptr<Services> services_;
  std::unique_ptr<RunningServer> server_;
  std::unique_ptr<httplib::Client> client_;
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

// Each case uses its own project and a marker found only in that case's file names, so a leftover
// from one case cannot pass for another's.
TEST_F(StoredNames, ShownThroughTheApiSealedAtRestAndGoneWithWhatIsDeleted) {
  enum class Deleted { Document, Project, AllData };
  struct Case {
    const char* name;
    Deleted deleted;
    const char* marker;
  };
  const std::vector<Case> cases = {
      {"a document", Deleted::Document, "Scheidung Xaveria Brummelstedt"},
      {"its project", Deleted::Project, "Erbschaft Ottokar Quirrenbach"},
      {"all data", Deleted::AllData, "Mietsache Wendelgard Zopfinger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string marker = c.marker;
    // What the service writes to its log (standard error, kept in a file by the host).
    ::testing::internal::CaptureStderr();
    const std::string project = post("/api/projects", {{"name", std::string("Akten ") + c.name}}, 201)["id"];
    const std::string filename = marker + ".txt";
    const std::string id = paste(filename, project);
    // A second document in the same project, whose log entry shows whether a deletion reaches
    // beyond its own document.
    const std::string kept = paste("Vermerk.txt", project);
    // The batch item carries the marker too, with another extension, so its name can be told apart
    // from the document's.
    const Json batch = post("/api/batches",
                            {{"project_id", project}, {"items", {{{"filename", marker + ".pdf"}, {"size_bytes", 9}}}}},
                            201);
    const std::string batch_id = batch["id"];

    // Every place shows the name to the user ...
    EXPECT_EQ(get("/api/documents/" + id)["filename"], filename);
    const Json listed = get("/api/projects/" + project + "/documents");
    ASSERT_EQ(listed.size(), 2u);
    // The project list puts newer documents first, so the document pasted first sits at index 1.
    EXPECT_EQ(listed[1]["filename"], filename);
    EXPECT_EQ(get("/api/batches/" + batch_id)["items"][0]["filename"], marker + ".pdf");
    EXPECT_EQ(created_entry(id)["document_filename"], filename);
    // ... and no file of the data folder holds it.
    EXPECT_EQ(files_holding(data_dir(), marker), std::vector<std::string>{});

    switch (c.deleted) {
      case Deleted::Document:
        del("/api/documents/" + id);
        break;
      case Deleted::Project:
        del("/api/projects/" + project);
        break;
      case Deleted::AllData:
        post("/api/security/delete-all-data", Json::object(), 200);
        break;
    }

    if (c.deleted == Deleted::AllData) {
      const Json entries = get("/api/processing-log")["entries"];
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0]["operation"], "delete_all_data");
    } else {
      // The entry shows the document by its id from now on.
      const Json entry = created_entry(id);
      EXPECT_TRUE(entry["document_filename"].is_null()) << entry;
      EXPECT_EQ(entry["document_id"], id);
      // Another document's entry keeps its name while that document is there.
      if (c.deleted == Deleted::Document) {
        EXPECT_EQ(created_entry(kept)["document_filename"], "Vermerk.txt");
        // The batch is a record of its own and keeps the name it was given.
        EXPECT_EQ(get("/api/batches/" + batch_id)["items"][0]["filename"], marker + ".pdf");
      } else {
        // Deleting the project removes the other document as well, so its entry loses its name
        // too.
        EXPECT_TRUE(created_entry(kept)["document_filename"].is_null());
      }
    }
    // The log still verifies after the names are gone, so removing a name must leave what the
    // chain covers untouched.
    EXPECT_EQ(get("/api/processing-log/verify")["status"], "ok");
    EXPECT_EQ(files_holding(data_dir(), marker), std::vector<std::string>{});
    const std::string logged = ::testing::internal::GetCapturedStderr();
    // Ends the capture begun at the top of the loop; the service's standard error must not hold
    // the marker either.
    EXPECT_EQ(logged.find(marker), std::string::npos) << logged;
  }
}

TEST_F(StoredNames, ANameMovedOrPutInTheClearBreaksTheChainADroppedOneDoesNot) {
  const std::string first = paste("Akte Irmingard Pfeffersack.txt", "default");
  const std::string second = paste("Akte Baldur Kreuzkamm.txt", "default");
  const auto seq_of = [&](const std::string& id) { return created_entry(id)["seq"].get<std::int64_t>(); };
  // Every change below targets entry b, so a break must be reported at b, while dropping the
  // sealed name alone must leave the chain verifying.
  const std::int64_t a = seq_of(first);
  const std::int64_t b = seq_of(second);
  struct Case {
    const char* name;
    std::string tamper;
    const char* status;
    Json first_broken_seq;
  };
  const std::string at_b = " WHERE seq = " + std::to_string(b);
  const std::vector<Case> cases = {
      {"a name dropped", "UPDATE processing_log SET document_filename_sealed = NULL" + at_b, "ok", nullptr},
      {"a name moved from another entry",
       "UPDATE processing_log SET document_filename_sealed = (SELECT document_filename_sealed FROM processing_log"
       " WHERE seq = " + std::to_string(a) + ")" + at_b,
       "broken", b},
      {"a name put in the clear", "UPDATE processing_log SET document_filename = 'Akte X.txt'" + at_b, "broken", b},
      {"a changed digest", "UPDATE processing_log SET document_filename_digest = zeroblob(32)" + at_b, "broken", b},
      {"a dropped digest", "UPDATE processing_log SET document_filename_digest = NULL" + at_b, "broken", b},
  };
  // A baseline, so that a broken verdict below can only come from the change made in that case.
  ASSERT_EQ(get("/api/processing-log/verify")["status"], "ok");
  for (const Case& c : cases) {
    {
      // The change is made inside a savepoint opened through the service's own database, and the
      // verdict that follows is expected to reflect it.
      auto session = services_->database().session();
      session.connection().execute_fixed("SAVEPOINT tamper");
      session.connection().execute_fixed(c.tamper.c_str());
    }
    const Json verdict = get("/api/processing-log/verify");
    EXPECT_EQ(verdict["status"], c.status) << c.name;
    EXPECT_EQ(verdict["first_broken_seq"], c.first_broken_seq) << c.name;
    // Rolling back to the savepoint undoes the change and releasing it ends the savepoint, so each
    // case starts from the untouched log.
    auto session = services_->database().session();
    session.connection().execute_fixed("ROLLBACK TO tamper; RELEASE tamper");
  }
}

// Puts the data folder back into the form it had before file names were
// sealed: names in the clear columns, the log's chain (version 1) over them,
// the schema one step back.
void make_names_clear_as_before(const std::filesystem::path& database_file, const std::string& key_entry,
                                const std::vector<std::pair<std::string, std::string>>& document_names,
                                const std::vector<std::pair<std::string, std::string>>& item_names) {
  // Opens the database file directly, so it must run while the service is stopped.
  storage::Connection connection = storage::Connection::open(database_file);
  // All updates, the rebuilt chain and the schema changes share one transaction that is committed
  // only after the last of them.
  storage::Transaction transaction(connection);
  for (const auto& [id, name] : document_names) {
    connection.prepare("UPDATE documents SET filename = ?2 WHERE id = ?1").bind(1, id).bind(2, name).run();
    // Only entries that still hold a sealed name get the clear one back; an entry whose name was
    // already dropped stays without a name.
    connection.prepare("UPDATE processing_log SET document_filename = ?2 WHERE document_id = ?1"
                       " AND document_filename_sealed IS NOT NULL")
        .bind(1, id)
        .bind(2, name)
        .run();
  }
  for (const auto& [id, name] : item_names) {
    connection.prepare("UPDATE batch_items SET filename = ?2 WHERE id = ?1").bind(1, id).bind(2, name).run();
  }
  // The chain as it was: version 1, over the names themselves.
  std::vector<processing_log::StoredEntry> entries;
  {
    // Rows are read in seq order because each entry's hash takes in the hash of the one before it.
    storage::Statement rows = connection.prepare(
        "SELECT seq, operation, created_at, project_id, project_name, document_id, document_filename, details_json"
        " FROM processing_log ORDER BY seq");
    // Maps a NULL column to an empty optional, so absent project or document fields stay absent in
    // the rebuilt hash.
    const auto text = [&rows](int column) -> std::optional<std::string> {
      if (rows.column_is_null(column)) return std::nullopt;
      return rows.column_text(column);
    };
    while (rows.step()) {
      processing_log::StoredEntry stored;
      stored.entry = {rows.column_int64(0), rows.column_text(1), rows.column_text(2), text(3), text(4), text(5),
                      text(6), text(7)};
      entries.push_back(std::move(stored));
    }
  }
  // The first entry chains from the zero hash; each entry stores both the hash it was chained from
  // and its own, and the running value ends as the hash of the last entry.
  processing_log::ChainHash previous = processing_log::zero_hash();
  for (processing_log::StoredEntry& stored : entries) {
    stored.hash = processing_log::chain_hash(previous, stored.entry);
    connection.prepare("UPDATE processing_log SET previous_hash = ?2, hash = ?3 WHERE seq = ?1")
        .bind(1, stored.entry.seq)
        .bind_blob(2, previous)
        .bind_blob(3, stored.hash)
        .run();
    previous = stored.hash;
  }
  // A keyed generic hash (libsodium's BLAKE2b) of the purpose string, keyed with the storage key,
  // gives the 32-byte seed of the signing key pair.
  const auto key = security::StorageKey::from_base64(key_entry);
  ASSERT_TRUE(key);
  std::array<unsigned char, 32> seed{};
  const std::string purpose = processing_log::kSigningKeyPurpose;
  crypto_generichash(seed.data(), seed.size(), reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(),
                     key->bytes().data(), key->bytes().size());
  const processing_log::SigningKey signing = processing_log::signing_key_from_seed(seed);
  // The head is signed over the last seq and the last hash, so entries.back() needs at least one
  // entry, which each caller provides by pasting a document first.
  const std::int64_t last = entries.back().entry.seq;
  connection.prepare("UPDATE processing_log_head SET seq = ?1, hash = ?2, public_key = ?3, signature = ?4")
      .bind(1, last)
      .bind_blob(2, previous)
      .bind_blob(3, signing.public_key)
      .bind_blob(4, processing_log::sign_head(signing, last, previous))
      .run();
  // Removes the newer tables, index and columns and sets user_version to 8, so the next start
  // finds an older file and has to upgrade it.
  connection.execute_fixed(
      "DROP TABLE kept_people_name_parts;"
      "DROP TABLE kept_people_names;"
      "DROP TABLE kept_people;"
      "DROP TABLE kept_people_sources;"
      "DROP INDEX processing_log_by_document;"
      "ALTER TABLE documents DROP COLUMN filename_sealed;"
      "ALTER TABLE batch_items DROP COLUMN filename_sealed;"
      "ALTER TABLE processing_log DROP COLUMN chain_version;"
      "ALTER TABLE processing_log DROP COLUMN document_filename_sealed;"
      "ALTER TABLE processing_log DROP COLUMN document_filename_digest;"
      "PRAGMA user_version = 8;");
  transaction.commit();
  // Checkpointing into the main file and truncating the write-ahead log leaves the clear names in
  // the database file itself, where the test then looks for them.
  connection.checkpoint_and_truncate_log();
}

TEST_F(StoredNames, NamesStoredInTheClearBeforeAreSealedAndLeaveWithTheirDocument) {
  // Three documents: one kept throughout, one deleted after the upgrade, and one deleted while the
  // log still holds names in the clear.
  const std::string kept = paste("Bestand Adelgunde Mehlhose.txt", "default");
  const std::string gone = paste("Bestand Fridolin Wackerzapp.txt", "default");
  const std::string gone_earlier = paste("Bestand Hiltrud Ochsenknecht.txt", "default");
  const Json batch = post("/api/batches",
                          {{"project_id", "default"},
                           {"items", {{{"filename", "Stapel Fridolin Wackerzapp.pdf"}, {"size_bytes", 3}}}}},
                          201);
  const std::string batch_id = batch["id"];
  const std::string item_id = batch["items"][0]["id"];
  post("/api/projects", {{"name", "Nebenakte"}}, 201);
  // The stop saves the key entry that make_names_clear_as_before needs and frees the database file
  // for direct edits.
  stop();
  make_names_clear_as_before(data_dir() / "veskor.db", *key_entry_,
                             {{kept, "Bestand Adelgunde Mehlhose.txt"},
                              {gone, "Bestand Fridolin Wackerzapp.txt"},
                              {gone_earlier, "Bestand Hiltrud Ochsenknecht.txt"}},
                             {{item_id, "Stapel Fridolin Wackerzapp.pdf"}});
  // A document deleted while the log still kept names in the clear.
  {
    storage::Connection connection = storage::Connection::open(data_dir() / "veskor.db");
    // Deleted behind the service's back, so its log entry still carries the clear name with no
    // document left to own it.
    connection.prepare("DELETE FROM documents WHERE id = ?1").bind(1, gone_earlier).run();
    connection.checkpoint_and_truncate_log();
  }
  for (const char* name : {"Adelgunde Mehlhose", "Fridolin Wackerzapp", "Hiltrud Ochsenknecht"}) {
    // Without this precondition the later check for sealed names could pass merely because the
    // downgrade had not written them.
    ASSERT_FALSE(files_holding(data_dir(), name).empty()) << name << " is in the clear before";
  }

  start();
  // The older chain verifies; it is brought to the new form only then.
  EXPECT_EQ(get("/api/processing-log/verify")["status"], "ok");
  EXPECT_EQ(created_entry(kept)["document_filename"], "Bestand Adelgunde Mehlhose.txt");
  EXPECT_EQ(created_entry(gone)["document_filename"], "Bestand Fridolin Wackerzapp.txt");
  // The clear name of the document deleted earlier is not shown, since no document remains to
  // carry it.
  EXPECT_TRUE(created_entry(gone_earlier)["document_filename"].is_null()) << "deleted before: known by its id";
  EXPECT_EQ(created_entry(gone_earlier)["document_id"], gone_earlier);
  const Json listed = get("/api/projects/default/documents");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["filename"], "Bestand Fridolin Wackerzapp.txt");
  EXPECT_EQ(listed[1]["filename"], "Bestand Adelgunde Mehlhose.txt");
  EXPECT_EQ(get("/api/documents/" + kept)["filename"], "Bestand Adelgunde Mehlhose.txt");
  EXPECT_EQ(get("/api/batches/" + batch_id)["items"][0]["filename"], "Stapel Fridolin Wackerzapp.pdf");
  // Read once, every name is sealed at rest.
  for (const char* name : {"Adelgunde Mehlhose", "Fridolin Wackerzapp", "Hiltrud Ochsenknecht"}) {
    // Even the name whose document was deleted before the upgrade is gone from every file.
    EXPECT_EQ(files_holding(data_dir(), name), std::vector<std::string>{}) << name;
  }

  del("/api/documents/" + gone);
  EXPECT_TRUE(created_entry(gone)["document_filename"].is_null());
  EXPECT_EQ(created_entry(kept)["document_filename"], "Bestand Adelgunde Mehlhose.txt");
  EXPECT_EQ(get("/api/processing-log/verify")["status"], "ok");

  // And once more after a restart, from the files alone.
  stop();
  // New services read only the files, so the checks that follow show the upgraded state was
  // written and not just held in memory.
  start();
  EXPECT_EQ(get("/api/processing-log/verify")["status"], "ok");
  EXPECT_EQ(created_entry(kept)["document_filename"], "Bestand Adelgunde Mehlhose.txt");
}

TEST_F(StoredNames, AnOlderLogThatDoesNotVerifyIsLeftAsItIs) {
  const std::string id = paste("Bestand Kunigunde Rabenschlag.txt", "default");
  post("/api/projects", {{"name", "Nebenakte"}}, 201);
  post("/api/projects", {{"name", "Drittakte"}}, 201);
  stop();
  // Only this document's name is put back; the two projects add the log entries the next step
  // alters.
  make_names_clear_as_before(data_dir() / "veskor.db", *key_entry_, {{id, "Bestand Kunigunde Rabenschlag.txt"}}, {});
  {
    storage::Connection connection = storage::Connection::open(data_dir() / "veskor.db");
    // Changes an entry after the version 1 chain was rebuilt, so the older chain no longer
    // verifies.
    connection.execute_fixed("UPDATE processing_log SET project_name = 'Umbenannt' WHERE seq = 2");
  }
  start();
  // Sealing it now would cover the change up.
  const Json verdict = get("/api/processing-log/verify");
  // The log is left in its older form and reports seq 2 as its first break.
  EXPECT_EQ(verdict["status"], "broken");
  EXPECT_EQ(verdict["first_broken_seq"], 2);
  // The name stays in the clear and visible, since the log was not brought to the new form.
  EXPECT_EQ(created_entry(id)["document_filename"], "Bestand Kunigunde Rabenschlag.txt");
}

}  // namespace
}  // namespace veskor::backend::testing
