// The data-protection promises checked against the files on disk: key
// restore, the restorability check, deleting all data, destroying a mapping
// with its certificate, and the tamper-evident processing log.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "extraction/extract.hpp"
#include "security/secret_box.hpp"
#include "server/auth.hpp"
#include "support/files_holding.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;
using testing::files_holding;

// The token and launch id the server is configured with; auth_ sends both on every request.
constexpr const char* kToken = "protection-token";
constexpr const char* kLaunch = "protection-launch";

// Runs a real server over TestServices and calls it through an httplib client, while the SQL
// helpers reach the same database directly to read or alter what the API wrote.
class DataProtectionApi : public ::testing::Test {
 protected:
  // A missing response gives null; otherwise the body is parsed without throwing, so a body that
  // is not JSON yields a discarded value instead of an exception.
  Json call(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    return Json::parse(res->body, nullptr, false);
  }
  Json post(const std::string& path, const Json& body, int status) {
    return call(client_.Post(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json get(const std::string& path, int status) {
    return call(client_.Get(path.c_str(), auth_), status);
  }
  // For answers that are not JSON, such as PDF and CSV exports, this returns the raw body.
  std::string get_bytes(const std::string& path, int status) {
    auto res = client_.Get(path.c_str(), auth_);
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, status) << res->body;
    return res->body;
  }

  // Pastes `text` (named `filename`) and marks `surface` as a person.
  std::string paste(const std::string& text, const std::string& surface,
                    const std::string& filename = "notes.txt") {
    // The detection's start comes from text.find, so surface must occur in text; only its first
    // occurrence is marked.
    const Json document = post("/api/documents/paste",
                               {{"text", text}, {"project_id", "default"}, {"filename", filename}},
                               201);
    const std::string id = document["id"];
    const auto start = static_cast<int>(text.find(surface));
    post("/api/documents/" + id + "/detections",
         {{"start", start},
          {"end", start + static_cast<int>(surface.size())},
          {"text", surface},
          {"pii_type", "PERSON"}},
         201);
    return id;
  }
  std::string paste_and_anonymize(const std::string& text, const std::string& surface,
                                  const std::string& filename = "notes.txt") {
    const std::string id = paste(text, surface, filename);
    post("/api/documents/" + id + "/anonymize", Json::object(), 200);
    return id;
  }

  // Runs fixed SQL on the service's database.
  void sql(const std::string& text) {
    // Executes the literal SQL text on the service's own database, bypassing the API.
    auto session = services_.services().database().session();
    session.connection().execute_fixed(text.c_str());
  }
  // Binds one text parameter and returns column 0 of the first row, or an empty vector when no row
  // matches.
  std::vector<unsigned char> blob(const std::string& query, const std::string& bound) {
    auto session = services_.services().database().session();
    auto statement = session.connection().prepare(query);
    statement.bind(1, bound);
    return statement.step() ? statement.column_blob(0) : std::vector<unsigned char>{};
  }
  // Puts `bytes` sealed with a key of another machine into a blob column.
  void seal_with_other_key(const std::string& update, const std::string& id,
                           const std::string& context) {
    // A fresh key seals an empty JSON object under the given context, so the stored blob is well
    // formed but the service's own key cannot open it.
    auto other = security::StorageKey::generate();
    auto sealed = security::seal(other, "{}", context);
    auto session = services_.services().database().session();
    session.connection().prepare(update).bind_blob(1, sealed).bind(2, id).run();
  }

  // The entries come newest first, which is how the tests below index them.
  Json log_entries() { return get("/api/processing-log?limit=500", 200)["entries"]; }
  // The database file alone, once the commits so far have reached it.
  std::string database_bytes() {
    // Waits for a checkpoint so that every commit so far is in the main file before its bytes are
    // read.
    services_.services().database().session().connection().wait_for_checkpoint();
    std::ifstream in(services_.data_dir() / "veskor.db", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  testing::TestServices services_;
  // Declared after services_ because members are built in order and the server needs those
  // services and their config.
  testing::RunningServer server_{services_.server_config(kToken, kLaunch), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

TEST_F(DataProtectionApi, KeyRestoreAcceptsTheRightKeyOnly) {
  paste_and_anonymize("Brief an Anna Meier.", "Anna Meier");
  const std::string right = get("/api/security/key", 200)["key_base64"];
  const std::string wrong = security::StorageKey::generate().to_base64();
  auto& store = services_.memory_key_store();

  struct Case {
    const char* name;
    std::string key;
    bool reachable;
    int status;
    const char* code;
  };
  // Each refused import must leave the stored entry as it was. The fourth key keeps the right
  // key's length, so only the alphabet check can refuse it. The unreachable case turns the store
  // off for its own call only.
  const std::vector<Case> cases = {
      {"a wrong key", wrong, true, 409, "KEY_MISMATCH"},
      {"garbage", "not a key at all", true, 400, "INVALID_ENCRYPTION_KEY"},
      {"a short key", "AAAA", true, 400, "INVALID_ENCRYPTION_KEY"},
      // The right key with two characters replaced by "é" (two bytes of 0x80 and up).
      {"a byte outside the alphabet", right.substr(0, 20) + "\u00e9" + right.substr(22), true, 400,
       "INVALID_ENCRYPTION_KEY"},
      {"the right key, store unreachable", right, false, 503, "CREDENTIAL_STORE_UNAVAILABLE"},
  };
  for (const Case& c : cases) {
    store.reachable = c.reachable;
    EXPECT_EQ(post("/api/security/key", {{"key_base64", c.key}}, c.status)["error_code"], c.code)
        << c.name;
    store.reachable = true;
    EXPECT_EQ(*store.entry, right) << c.name << " must leave the stored key alone";
  }

  // Lost key: the data needs recovery until the right key comes back.
  store.entry.reset();
  // With the entry gone, status asks for recovery and the restorability check answers 409 until
  // the right key, even padded with blanks, is posted again.
  EXPECT_TRUE(get("/api/security/status", 200)["key_recovery_needed"]);
  EXPECT_EQ(get("/api/anonymization/restorability-check", 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  post("/api/security/key", {{"key_base64", "  " + right + "\n"}}, 200);
  EXPECT_FALSE(get("/api/security/status", 200)["key_recovery_needed"]);
  EXPECT_EQ(get("/api/anonymization/restorability-check", 200)["ok"], 1);
}

TEST_F(DataProtectionApi, RestorabilityReportsEachStatus) {
  // With no documents, every count is zero and every list is empty.
  EXPECT_EQ(get("/api/anonymization/restorability-check", 200),
            (Json{{"checked", 0},
                  {"ok", 0},
                  {"findings", Json::array()},
                  {"mapping_findings", Json::array()},
                  {"destroyed_projects", Json::array()}}));

  paste_and_anonymize("Anna Meier kommt.", "Anna Meier", "fine.txt");
  // The detection added next covers 'kommt' at bytes 11 to 16, right after the 10-character name
  // and a blank, so it was not part of the anonymization.
  const std::string stale = paste_and_anonymize("Karl Huber kommt.", "Karl Huber", "stale.txt");
  // Detected again since it was anonymized: one more finding.
  post("/api/documents/" + stale + "/detections",
       {{"start", 11}, {"end", 16}, {"text", "kommt"}, {"pii_type", "PERSON"}}, 201);
  const std::string unreadable =
      paste_and_anonymize("Eva Roth kommt.", "Eva Roth", "unreadable.txt");
  // The result sealed under another key cannot be opened, which is reported as text_unreadable.
  seal_with_other_key("UPDATE anonymized_results SET sealed = ?1 WHERE document_id = ?2",
                      unreadable, "anonymized_results:" + unreadable);

  // Three documents are checked and one is ok; the findings are compared by filename, so their
  // order matters only for the project-name check on the first.
  const Json report = get("/api/anonymization/restorability-check", 200);
  EXPECT_EQ(report["checked"], 3);
  EXPECT_EQ(report["ok"], 1);
  std::map<std::string, std::string> status_of;
  for (const Json& finding : report["findings"]) status_of[finding["filename"]] = finding["status"];
  EXPECT_EQ(status_of, (std::map<std::string, std::string>{{"stale.txt", "stale"},
                                                           {"unreadable.txt", "text_unreadable"}}));
  EXPECT_EQ(report["findings"][0]["project_name"], "Default Project");

  // A mapping sealed with another key: every document of the project is affected.
  seal_with_other_key("UPDATE project_mappings SET sealed = ?1 WHERE project_id = ?2", "default",
                      "project_mappings:default");
  // Once the project mapping cannot be opened, the per-document findings are empty and a single
  // mapping finding counts all three documents of the project.
  const Json locked = get("/api/anonymization/restorability-check", 200);
  EXPECT_EQ(locked["findings"], Json::array());
  EXPECT_EQ(locked["mapping_findings"],
            (Json::array({{{"project_id", "default"},
                           {"project_name", "Default Project"},
                           {"affected_documents", 3}}})));
}

// Two documents are anonymized before the label changes, one of them twice, and a third after it;
// every finding is drift, and none is the document anonymized under the new label.
TEST_F(DataProtectionApi, ALabelChangedSinceAnonymizingIsDrift) {
  paste_and_anonymize("Anna Meier kommt.", "Anna Meier");
  post("/api/documents/" + paste_and_anonymize("Anna Meier geht.", "Anna Meier") + "/anonymize",
       Json::object(), 200);
  call(client_.Put("/api/projects/default/entity-labels", auth_,
                   Json{{"pii_type", "PERSON"}, {"surface", "Anna Meier"}, {"label", "mandant"}}
                       .dump(),
                   "application/json"),
       200);
  const std::string renamed = paste_and_anonymize("Anna Meier bleibt.", "Anna Meier");
  const Json report = get("/api/anonymization/restorability-check", 200);
  EXPECT_EQ(report["checked"], 3);
  for (const Json& finding : report["findings"]) {
    EXPECT_EQ(finding["status"], "drift");
    EXPECT_NE(finding["document_id"], renamed);
  }
}

TEST_F(DataProtectionApi, DeletingAllDataLeavesNothingReadableAndRotatesTheKey) {
  // An invented marker is used so that a byte search of the data directory can only find copies
  // written by the program.
  const std::string marker = "Quendolinex-Wyrzbicka-7731";
  const std::string pasted = "Vertrag mit " + marker + " vom Mai.";
  paste_and_anonymize(pasted, marker, marker + ".txt");
  call(client_.Put("/api/settings", auth_, R"({"crash_reporting_enabled":"true"})",
                   "application/json"),
       200);
  // A queued crash report is placed so the test can see the queue emptied by the deletion.
  std::ofstream(services_.data_dir() / "crash-reports" / "1700000000-host-0123abcd.json")
      << R"({"attempts":0,"report":{}})";
  const std::string old_key = *services_.memory_key_store().entry;
  // The file name is stored sealed; what the database keeps in the clear is
  // found, so the scan below does read it.
  ASSERT_EQ(files_holding(services_.data_dir(), marker), std::vector<std::string>{});
  ASSERT_FALSE(files_holding(services_.data_dir(), "Default Project").empty());

  // After deletion no file holds the marker or the pasted text, the stored key differs, the crash
  // queue is empty while its .enabled file stays, only an empty default project remains, no
  // recovery is needed, and the log holds just the deletion and verifies.
  EXPECT_EQ(post("/api/security/delete-all-data", Json::object(), 200), (Json{{"deleted", true}}));

  EXPECT_EQ(files_holding(services_.data_dir(), marker), std::vector<std::string>{});
  EXPECT_EQ(files_holding(services_.data_dir(), "Vertrag mit"), std::vector<std::string>{});
  EXPECT_NE(*services_.memory_key_store().entry, old_key);
  EXPECT_EQ(get("/api/crash-reports/status", 200)["queued_count"], 0);
  EXPECT_TRUE(std::filesystem::exists(services_.data_dir() / "crash-reports" / ".enabled"));
  const Json projects = get("/api/projects", 200);
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0]["id"], "default");
  EXPECT_EQ(projects[0]["document_count"], 0);
  EXPECT_FALSE(get("/api/security/status", 200)["key_recovery_needed"]);
  const Json entries = log_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["operation"], "delete_all_data");
  EXPECT_EQ(get("/api/processing-log/verify", 200)["status"], "ok");
  // The settings, which hold no content, stay.
  EXPECT_EQ(get("/api/settings", 200)["crash_reporting_enabled"], "true");
}

TEST_F(DataProtectionApi, DestroyingAMappingRemovesItsBytesAndLeavesACertificate) {
  const std::string id = paste_and_anonymize("Anna Meier kommt.", "Anna Meier");
  // The raw sealed blobs of the mapping and of the anonymized result, read straight from their
  // tables.
  const auto sealed_mapping =
      blob("SELECT sealed FROM project_mappings WHERE project_id = ?1", "default");
  const auto sealed_result =
      blob("SELECT sealed FROM anonymized_results WHERE document_id = ?1", id);
  ASSERT_GT(sealed_mapping.size(), 40u);
  // A 32-byte run starting at offset 8 of each blob serves as a fingerprint to search for in the
  // data files.
  const std::string mapping_bytes(sealed_mapping.begin() + 8, sealed_mapping.begin() + 40);
  const std::string result_bytes(sealed_result.begin() + 8, sealed_result.begin() + 40);
  // The mapping's fingerprint must be found before destruction, or its absence afterwards would
  // prove nothing.
  ASSERT_NE(database_bytes().find(mapping_bytes), std::string::npos);
  EXPECT_EQ(get("/api/projects/default/mapping/destruction-certificate", 404)["error_code"],
            "DESTRUCTION_RECORD_NOT_FOUND");

  // One placeholder and one document were involved, so both counts are 1.
  const Json done = post("/api/projects/default/mapping/destroy", Json::object(), 200);
  EXPECT_EQ(done["placeholders_destroyed"], 1);
  EXPECT_EQ(done["affected_documents"], 1);

  // After destruction, neither fingerprint remains in any file of the data directory.
  EXPECT_EQ(files_holding(services_.data_dir(), mapping_bytes), std::vector<std::string>{});
  EXPECT_EQ(files_holding(services_.data_dir(), result_bytes), std::vector<std::string>{});
  EXPECT_EQ(get("/api/projects/default/mapping", 404)["error_code"], "MAPPING_NOT_FOUND");
  // A second destroy finds no mapping and answers 404 rather than another success.
  EXPECT_EQ(post("/api/projects/default/mapping/destroy", Json::object(), 404)["error_code"],
            "MAPPING_NOT_FOUND");
  EXPECT_EQ(post("/api/projects/nope/mapping/destroy", Json::object(), 404)["error_code"],
            "PROJECT_NOT_FOUND");
  const Json project = get("/api/projects", 200)[0];
  EXPECT_FALSE(project["has_mapping"]);
  EXPECT_TRUE(project["mapping_destroyed_at"].is_string());
  // A destroyed project's documents are not checked; the project is listed under
  // destroyed_projects instead.
  const Json report = get("/api/anonymization/restorability-check", 200);
  EXPECT_EQ(report["checked"], 0);
  EXPECT_EQ(report["destroyed_projects"][0]["project_id"], "default");

  // The certificate names the project and counts and carries the chain head
  // as it stood once the destruction was logged.
  std::string head;
  {
    // The hash stored with the mapping_destroyed log row, in lowercase hex; 64 characters means 32
    // bytes.
    auto session = services_.services().database().session();
    auto row = session.connection().prepare(
        "SELECT lower(hex(hash)) FROM processing_log WHERE operation = 'mapping_destroyed'");
    ASSERT_TRUE(row.step());
    head = row.column_text(0);
  }
  ASSERT_EQ(head.size(), 64u);
  struct Certificate {
    const char* lang;
    std::vector<std::string> lines;
  };
  // The lines expected on the English and the German certificate; each includes the chain head.
  const std::vector<Certificate> certificates = {
      {"en",
       {"Project: Default Project", "Mapping entries destroyed: 1", "Anonymized documents affected: 1",
        "Chain head (BLAKE2b) at destruction: " + head}},
      {"de",
       {"Projekt: Default Project", "Vernichtete Zuordnungseinträge: 1",
        "Betroffene anonymisierte Dokumente: 1", "Kettenkopf (BLAKE2b) bei der Vernichtung: " + head}},
  };
  for (const Certificate& c : certificates) {
    const std::string pdf = get_bytes(
        std::string("/api/projects/default/mapping/destruction-certificate?lang=") + c.lang, 200);
    // The PDF is read back with the program's own text extraction.
    const auto read = extraction::extract(pdf, "certificate.pdf", "");
    ASSERT_TRUE(read.ok()) << c.lang;
    // Compared without blanks and line breaks, which the page layout decides.
    const auto squeezed = [](std::string text) {
      std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0; });
      return text;
    };
    const std::string shown = squeezed(read.document().text);
    for (const std::string& line : c.lines) {
      EXPECT_NE(shown.find(squeezed(line)), std::string::npos)
          << c.lang << ": " << line << "\n" << read.document().text;
    }
    // The head is never cut at an arbitrary place: each half stands whole.
    for (const std::string& half : {head.substr(0, 32), head.substr(32)}) {
      // This search runs on the unsqueezed text, so each 32-character half must appear unbroken by
      // a blank or a line break.
      EXPECT_NE(read.document().text.find(half), std::string::npos)
          << c.lang << "\n" << read.document().text;
    }
  }
  // Newest first: certificate_generated is entry 0 and mapping_destroyed is entry 2; the entry
  // between them is not checked.
  const Json entries = log_entries();
  EXPECT_EQ(entries[0]["operation"], "certificate_generated");
  EXPECT_EQ(entries[2]["operation"], "mapping_destroyed");
  EXPECT_EQ(entries[2]["details"],
            (Json{{"placeholders_destroyed", 1}, {"affected_documents", 1}}));
  EXPECT_EQ(entries[2]["project_name"], "Default Project");
}

TEST_F(DataProtectionApi, LogRecordsOperationsWithoutDocumentText) {
  const std::string secret = "Heimlichkeit Zabelkowsky";
  // The text holds a secret name and an e-mail address; no log row may contain the name or the
  // word 'Akte'.
  const std::string id = paste_and_anonymize(
      "Die Akte von " + secret + " liegt vor. Post an zabelkowsky@example.de.", secret);
  post("/api/anonymization/deanonymize", {{"project_id", "default"}, {"text", "[PERSON_1] ist da"}},
       200);
  get_bytes("/api/projects/default/mapping/export?format=csv", 200);
  // A detection run answers as a stream that ends with the run.
  const auto run = client_.Post(("/api/documents/" + id + "/detect").c_str(), auth_, "",
                                "application/json");
  // Detection answers as a stream; only its final status is checked before the log is read.
  ASSERT_TRUE(run);
  ASSERT_EQ(run->status, 200) << run->body;
  call(client_.Delete(("/api/documents/" + id).c_str(), auth_), 200);

  const Json entries = log_entries();
  std::vector<std::string> operations;
  // Inserting each entry at the front turns the newest-first list into the order in which the
  // operations happened.
  for (const Json& entry : entries) operations.insert(operations.begin(), entry["operation"]);
  EXPECT_EQ(operations, (std::vector<std::string>{"document_created", "document_anonymized",
                                                  "text_deanonymized", "mapping_exported",
                                                  "detection_completed", "document_deleted"}));
  // Entry 0 is the deletion and entry 1 the detection run; both refer to the document by id.
  EXPECT_EQ(entries[0]["document_id"], id);
  EXPECT_TRUE(entries[0]["document_filename"].is_null());
  EXPECT_EQ(entries[1]["document_id"], id);
  EXPECT_EQ(entries[1]["project_name"], "Default Project");
  // The detection entry holds counts only, and the per-type counts must add up to the total.
  const Json& counted = entries[1]["details"];
  ASSERT_GT(counted["detections"].get<int>(), 0) << counted;
  int by_type = 0;
  for (const auto& [type, count] : counted["types"].items()) by_type += count.get<int>();
  EXPECT_EQ(by_type, counted["detections"]) << counted;
  // Entry 3 is the deanonymization, with the one placeholder in the posted text replaced.
  EXPECT_EQ(entries[3]["details"]["replacements_made"], 1);
  // The document was deleted: its entries show it by its id.
  EXPECT_TRUE(entries[5]["document_filename"].is_null());
  EXPECT_EQ(entries[5]["document_id"], id);

  // Neither the text nor the original value is in any log row.
  auto session = services_.services().database().session();
  // Joins every text column that could hold content, so one search per row covers them all.
  auto rows = session.connection().prepare(
      "SELECT operation || COALESCE(project_name,'') || COALESCE(document_filename,'') || "
      "COALESCE(details_json,'') FROM processing_log");
  while (rows.step()) {
    EXPECT_EQ(rows.column_text(0).find("Zabelkowsky"), std::string::npos) << rows.column_text(0);
    EXPECT_EQ(rows.column_text(0).find("Akte"), std::string::npos) << rows.column_text(0);
  }
}

TEST_F(DataProtectionApi, CompressedAnswersAreRecordedToo) {
  // The web view accepts compressed answers; the log reads them all the same.
  for (const char* encoding : {"gzip", "br"}) {
    // Each encoding pastes and marks a document, then anonymizes it through a client that does not
    // decompress, so the header check proves the answer really came compressed.
    httplib::Headers headers = auth_;
    headers.emplace("Accept-Encoding", encoding);
    const auto pasted = client_.Post("/api/documents/paste", headers,
                                     Json{{"text", "Anna Meier kommt."}, {"project_id", "default"}}.dump(),
                                     "application/json");
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->status, 201) << encoding;
    const std::string id = Json::parse(pasted->body)["id"];
    post("/api/documents/" + id + "/detections",
         {{"start", 0}, {"end", 10}, {"text", "Anna Meier"}, {"pii_type", "PERSON"}}, 201);
    // A separate client with decompression turned off sees the Content-Encoding header and the
    // body as they were sent.
    httplib::Client raw = server_.client();
    raw.set_decompress(false);
    const auto anonymized = raw.Post(("/api/documents/" + id + "/anonymize").c_str(), headers,
                                         "{}", "application/json");
    ASSERT_TRUE(anonymized);
    ASSERT_EQ(anonymized->status, 200) << encoding;
    ASSERT_EQ(anonymized->get_header_value("Content-Encoding"), encoding) << "answered compressed";

    const Json entries = log_entries();
    EXPECT_EQ(entries[0]["operation"], "document_anonymized") << encoding;
    EXPECT_EQ(entries[0]["details"]["total_replacements"], 1) << encoding;
    EXPECT_EQ(entries[1]["operation"], "document_created") << encoding;
    EXPECT_EQ(entries[1]["document_id"], id) << encoding;
    // A paste without a filename is recorded as pasted-text.txt, and char_count 17 is the length
    // of the pasted text.
    EXPECT_EQ(entries[1]["document_filename"], "pasted-text.txt") << encoding;
    EXPECT_EQ(entries[1]["project_name"], "Default Project") << encoding;
    EXPECT_EQ(entries[1]["details"], Json({{"char_count", 17}, {"mime_type", "text/plain"}})) << encoding;
  }
}

TEST_F(DataProtectionApi, LogFiltersPagesAndExports) {
  for (int i = 0; i < 7; ++i) post("/api/projects", {{"name", "P" + std::to_string(i)}}, 201);
  // Of seven project_created entries, newest first, offset 5 leaves the two oldest: seq 2 for P1,
  // then seq 1 for P0, so seq starts at 1 in an empty log.
  const Json page = get("/api/processing-log?operation=project_created&limit=5&offset=5", 200);
  EXPECT_EQ(page["total"], 7);
  ASSERT_EQ(page["entries"].size(), 2u);
  EXPECT_EQ(page["entries"][0]["seq"], 2);
  EXPECT_EQ(page["entries"][0]["project_name"], "P1");
  const std::string first_project = page["entries"][1]["project_id"];
  // Filtering by the first project's id finds only its creation.
  EXPECT_EQ(get("/api/processing-log?project_id=" + first_project, 200)["total"], 1);
  // The date filters compare with each entry's time: nothing is earlier than the upper bound, and
  // all seven are later than the lower one.
  EXPECT_EQ(get("/api/processing-log?date_to=2000-01-02T00:00:00", 200)["total"], 0);
  EXPECT_EQ(get("/api/processing-log?date_from=2000-01-01T00:00:00", 200)["total"], 7);
  // Each value is refused for both bounds: a word, month 0, a day past the month's end, a leap day
  // in a non-leap year, out-of-range hours or minutes, and second 60.
  for (const char* impossible : {"yesterday", "2024-00-01", "2024-02-30", "2023-02-29T00:00",
                                 "2024-01-01T99:99", "2024-01-01T23:60", "2024-01-01T23:59:60"}) {
    for (const char* name : {"date_from", "date_to"}) {
      EXPECT_EQ(get(std::string("/api/processing-log?") + name + "=" + impossible, 400)["error_code"],
                "INVALID_LOG_FILTER")
          << name << "=" << impossible;
    }
  }
  // A leap day in a leap year is a valid bound, and a total of 0 shows every entry is later than
  // it.
  EXPECT_EQ(get("/api/processing-log?date_to=2024-02-29T23:59:59", 200)["total"], 0);
  // A limit of 0 is refused as a filter error.
  EXPECT_EQ(get("/api/processing-log?limit=0", 400)["error_code"], "INVALID_LOG_FILTER");

  const std::string csv = get_bytes("/api/processing-log/export?format=csv&lang=de", 200);
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  // CSV fields are quoted and separated by semicolons.
  EXPECT_NE(csv.find("\"project_created\";\"P6\""), std::string::npos) << csv;
  // The PDF export starts with the PDF header, an unknown format is a filter error, and the export
  // itself becomes the newest log entry.
  EXPECT_EQ(get_bytes("/api/processing-log/export?format=pdf", 200).substr(0, 5), "%PDF-");
  EXPECT_EQ(get("/api/processing-log/export?format=xml", 400)["error_code"], "INVALID_LOG_FILTER");
  EXPECT_EQ(log_entries()[0]["operation"], "log_exported");

  // Switching crash reporting on through the settings is logged as well.
  call(client_.Put("/api/settings", auth_, R"({"crash_reporting_enabled":"true"})",
                   "application/json"),
       200);
  EXPECT_EQ(log_entries()[0]["operation"], "crash_reporting_enabled");
}

TEST_F(DataProtectionApi, TamperingWithTheLogIsNoticed) {
  struct Case {
    const char* name;
    const char* tamper;
    const char* status;
    Json first_broken_seq;
  };
  // A changed, deleted or reordered row is reported with the first seq whose chain no longer
  // holds. Deleting only the last row keeps the chain itself valid, so only the signed head
  // disagrees; a replaced, rewound or removed head is reported the same way.
  const std::vector<Case> cases = {
      {"untouched", "SELECT 1", "ok", nullptr},
      {"a changed row", "UPDATE processing_log SET project_name = 'X' WHERE seq = 3", "broken", 3},
      {"a changed detail", "UPDATE processing_log SET created_at = '2020-01-01T00:00:00Z' WHERE seq = 1",
       "broken", 1},
      {"a deleted row", "DELETE FROM processing_log WHERE seq = 2", "broken", 2},
      {"a swapped order",
       "UPDATE processing_log SET seq = -1 WHERE seq = 2;"
       "UPDATE processing_log SET seq = 2 WHERE seq = 3;"
       "UPDATE processing_log SET seq = 3 WHERE seq = -1;",
       "broken", 2},
      {"a cut-off end", "DELETE FROM processing_log WHERE seq = 4", "head_mismatch", nullptr},
      {"a replaced head signature", "UPDATE processing_log_head SET signature = zeroblob(64)",
       "head_mismatch", nullptr},
      {"a head put back to an earlier entry",
       "UPDATE processing_log_head SET seq = 3, hash = "
       "(SELECT hash FROM processing_log WHERE seq = 3)",
       "head_mismatch", nullptr},
      {"a removed head", "DELETE FROM processing_log_head", "head_mismatch", nullptr},
  };
  // Four project_created entries give seq 1 to 4 for the tamper cases to act on.
  for (int i = 0; i < 4; ++i) post("/api/projects", {{"name", "P" + std::to_string(i)}}, 201);
  ASSERT_EQ(get("/api/processing-log/verify", 200)["status"], "ok");
  for (const Case& c : cases) {
    sql("SAVEPOINT tamper");
    sql(c.tamper);
    const Json verdict = get("/api/processing-log/verify", 200);
    EXPECT_EQ(verdict["status"], c.status) << c.name;
    EXPECT_EQ(verdict["first_broken_seq"], c.first_broken_seq) << c.name;
    // Rolling back to the savepoint undoes the tamper, so every case starts from the same
    // untouched log.
    sql("ROLLBACK TO tamper; RELEASE tamper");
  }

  // With another storage key the signature cannot be checked.
  services_.memory_key_store().entry = security::StorageKey::generate().to_base64();
  // With another key in the store, the head's signature cannot be checked, which is reported apart
  // from a mismatch.
  EXPECT_EQ(get("/api/processing-log/verify", 200)["status"], "head_unverifiable");
}

}  // namespace
}  // namespace veskor::backend
