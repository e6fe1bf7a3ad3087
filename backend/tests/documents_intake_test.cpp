/*
 * Exercises document intake end to end over the HTTP API, through the DocumentsApi fixture's
 * request helpers, passing to body_of the status each answer is expected to carry. The tests cover
 * paste, the sample letters, file upload in six formats, refusals with their error codes, delete
 * and purge, and a missing or unreachable key store. After the refusals they check that nothing
 * was stored, and at the end they scan the data directory for clear text. Stored state is read
 * back through the list endpoint or through services_.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "detection/pattern_stage.hpp"
#include "documents/sample_letters.hpp"
#include "support/document_fixtures.hpp"
#include "support/documents_api.hpp"

namespace veskor::backend::documents {
namespace {

using Json = nlohmann::json;

class DocumentIntake : public testing::DocumentsApi {
 protected:
  // Counts the entries the default project's list endpoint returns; the refusal tests call it last
  // to show that no failed request left a document behind.
  std::size_t stored_documents() {
    return body_of(get("/api/projects/default/documents"), 200).size();
  }
};

// char_count is in UTF-16 units, not bytes or code points: "Hi 😀 Anna" is 3 units, plus 2 for the
// emoji, plus 5 for " Anna", giving 10; the last case is 1 for the euro sign, 1 for the space and
// 2 each for the two flag letters, giving 6.
TEST_F(DocumentIntake, PasteCountsUtf16UnitsAndNamesTheDocument) {
  struct Case {
    std::string text;
    std::int64_t char_count;
  };
  const std::vector<Case> cases = {
      {"Anna Becker", 11},
      {"M\u00fcller", 6},                  // one unit for a two-byte letter
      {"Hi \U0001F600 Anna", 10},          // two units for the emoji
      {"\u20ac \U0001F1E9\U0001F1EA", 6},  // euro sign, then a flag of two astral letters
  };
  for (const Case& c : cases) {
    const Json doc = paste(c.text);
    EXPECT_EQ(doc["char_count"], c.char_count) << c.text;
    EXPECT_EQ(doc["text"], c.text);
    EXPECT_EQ(doc["filename"], "pasted-text.txt");
    EXPECT_EQ(doc["mime_type"], "text/plain");
    EXPECT_EQ(doc["status"], "uploaded");
    EXPECT_EQ(doc["project_id"], "default");
    EXPECT_EQ(doc["warnings"], Json::array());
    EXPECT_TRUE(doc["detection_inputs"].is_null());
    EXPECT_TRUE(doc["quality"].is_null());
    // Reading the document back by id must give the very object the paste answered, so every field
    // above is stored and not just echoed.
    EXPECT_EQ(body_of(get("/api/documents/" + doc["id"].get<std::string>()), 200), doc);
  }
  // A filename in the body replaces the default "pasted-text.txt".
  const Json named =
      body_of(post("/api/documents/paste", {{"text", "x"}, {"filename", "notiz.txt"}}), 201);
  EXPECT_EQ(named["filename"], "notiz.txt");
}

// Whitespace-only text counts as missing, and wrong JSON types are refused before the project is
// looked up; an unknown project answers 404 instead of 400.
TEST_F(DocumentIntake, PasteRefusesBadBodiesAndStoresNothing) {
  const std::vector<std::tuple<std::string, Json, int, std::string>> cases = {
      {"no text", Json::object(), 400, "INVALID_REQUEST_BODY"},
      {"blank text", {{"text", " \n\t "}}, 400, "INVALID_REQUEST_BODY"},
      {"text a number", {{"text", 5}}, 400, "INVALID_REQUEST_BODY"},
      {"filename a number", {{"text", "a"}, {"filename", 1}}, 400, "INVALID_REQUEST_BODY"},
      {"unknown project", {{"text", "a"}, {"project_id", "nope"}}, 404, "PROJECT_NOT_FOUND"},
  };
  for (const auto& [name, body, status, code] : cases) {
    const Json answer = body_of(post("/api/documents/paste", body), status);
    EXPECT_EQ(answer["error_code"], code) << name;
  }
  // None of the five refusals may store anything, including the one that names an unknown project.
  EXPECT_EQ(stored_documents(), 0u);
}

// 5,000,001 ASCII letters are 5,000,001 UTF-16 units, one over the limit; the 413 answer reports
// both numbers in its context.
TEST_F(DocumentIntake, PasteBeyondTheTextLimitAnswersTheDetailedCode) {
  const Json answer =
      body_of(post("/api/documents/paste", {{"text", std::string(5'000'001, 'a')}}), 413);
  EXPECT_EQ(answer["error_code"], "DOCUMENT_TEXT_TOO_LONG");
  EXPECT_EQ(answer["context"], (Json{{"char_count", 5'000'001}, {"max_chars", 5'000'000}}));
  EXPECT_EQ(stored_documents(), 0u);
}

TEST_F(DocumentIntake, SampleLettersAreDocumentsDetectionFindsThingsIn) {
  // Both languages must yield a document whose text equals the built-in letter, and the pattern
  // stage alone must find all six PII types in it; a language outside de and en is refused with
  // 400.
  for (const std::string lang : {"de", "en"}) {
    const Json doc =
        body_of(post("/api/documents/sample", {{"lang", lang}, {"project_id", "default"}}), 201);
    EXPECT_EQ(doc["filename"], "sample-letter-" + lang + ".txt");
    EXPECT_EQ(doc["text"], sample_letter(lang).text);
    std::set<std::string> types;
    for (const auto& d : detection::run_pattern_stage(doc["text"].get<std::string>())) {
      types.insert(d.pii_type);
    }
    for (const char* type : {"PERSON", "IBAN", "EMAIL", "PHONE", "DATE", "ADDRESS"}) {
      EXPECT_TRUE(types.count(type)) << lang << " lacks " << type;
    }
  }
  EXPECT_EQ(body_of(post("/api/documents/sample", {{"lang", "fr"}}), 400)["error_code"],
            "INVALID_REQUEST_BODY");
}

// The DOCX case is sent as application/octet-stream yet comes back with the Word type, so the
// stored mime type is not simply the one the client declared.
TEST_F(DocumentIntake, UploadExtractsEachFormatAndKeepsTheOriginal) {
  struct Case {
    std::string filename;
    std::string mime;
    std::string bytes;
    std::string expected_mime;
    std::string expected_text;
  };
  const std::vector<Case> cases = {
      {"brief.txt", "text/plain", "Sehr geehrte Frau Becker,\nIhr Termin.", "text/plain",
       "Sehr geehrte Frau Becker"},
      {"liste.csv", "text/csv", "Name;Ort\nAnna Becker;K\u00f6ln\n", "text/csv", "Anna Becker"},
      {"brief.rtf", "application/rtf", "{\\rtf1\\ansi Frau Anna Becker\\par}", "application/rtf",
       "Anna Becker"},
      {"mail.eml", "message/rfc822", testing::make_eml("Termin", "Hallo Jonas Weber"),
       "message/rfc822", "Jonas Weber"},
      {"brief.docx", "application/octet-stream", testing::make_docx({"Frau Anna Becker"}),
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Anna Becker"},
      {"brief.pdf", "application/pdf", testing::make_pdf("Frau Anna Becker, Koeln"),
       "application/pdf", "Anna Becker"},
  };
  for (const Case& c : cases) {
    const Json doc = body_of(upload(c.filename, c.mime, c.bytes), 201);
    EXPECT_EQ(doc["filename"], c.filename);
    EXPECT_EQ(doc["mime_type"], c.expected_mime) << c.filename;
    // Only a substring is checked, because extraction may reshape the text, for example by
    // dropping RTF control words or mail headers.
    EXPECT_NE(doc["text"].get<std::string>().find(c.expected_text), std::string::npos)
        << c.filename << ": " << doc["text"];
    EXPECT_TRUE(doc["extraction_method"].is_string()) << c.filename;
    if (c.expected_mime == "application/pdf") {
      EXPECT_EQ(doc["page_count"], 1);
    }
    // The original upload must be kept byte for byte next to the extracted text.
    const auto original =
        services_.services().documents().original_bytes(doc["id"].get<std::string>());
    ASSERT_TRUE(original);
    EXPECT_EQ(*original, c.bytes) << c.filename;
  }
  EXPECT_EQ(stored_documents(), cases.size());
}

// A PNG is an unsupported type (415), while a broken PDF, an empty text file and a DOCX that is no
// archive all fail extraction (422); an encrypted DOCX has its own code.
TEST_F(DocumentIntake, UploadFailuresAnswerTheirCodesAndStoreNothing) {
  const std::vector<std::tuple<std::string, std::string, std::string, int, std::string>> cases = {
      {"bild.png", "image/png", "\x89PNG\r\n\x1a\n", 415, "UNSUPPORTED_FILE_TYPE"},
      {"kaputt.pdf", "application/pdf", "%PDF-1.7\nnot really a pdf", 422, "EXTRACTION_FAILED"},
      {"leer.txt", "text/plain", "", 422, "EXTRACTION_FAILED"},
      {"falsch.docx", "application/octet-stream", "plain text, no archive", 422,
       "EXTRACTION_FAILED"},
      {"geheim.docx", "application/octet-stream", testing::make_docx({"Anna Becker"}, "pw"), 422,
       "PASSWORD_PROTECTED"},
  };
  for (const auto& [filename, mime, bytes, status, code] : cases) {
    EXPECT_EQ(body_of(upload(filename, mime, bytes), status)["error_code"], code) << filename;
  }
  EXPECT_EQ(body_of(upload("a.txt", "text/plain", "Text", "nope"), 404)["error_code"],
            "PROJECT_NOT_FOUND");
  // A JSON body carries no multipart file part, so the endpoint refuses it as an invalid body.
  const Json no_file = body_of(
      client_.Post("/api/documents/upload", auth_, R"({"file":"x"})", "application/json"), 400);
  EXPECT_EQ(no_file["error_code"], "INVALID_REQUEST_BODY");
  EXPECT_EQ(stored_documents(), 0u);
}

// Delete removes a document entirely, and a second delete answers 404. Purge keeps the record with
// status "purged" but empties its text and original bytes. The list then holds the kept and the
// purged document and not the deleted one.
TEST_F(DocumentIntake, DeleteAndPurge) {
  const std::string kept = paste("Anna Becker bleibt")["id"];
  const std::string deleted = paste("Jonas Weber geht")["id"];
  const std::string purged = paste("Lena Kraus wird gel\u00f6scht")["id"];

  EXPECT_EQ(body_of(del("/api/documents/" + deleted), 200),
            (Json{{"id", deleted}, {"deleted", true}}));
  EXPECT_EQ(body_of(get("/api/documents/" + deleted), 404)["error_code"], "DOCUMENT_NOT_FOUND");
  EXPECT_EQ(body_of(del("/api/documents/" + deleted), 404)["error_code"], "DOCUMENT_NOT_FOUND");

  EXPECT_EQ(body_of(post("/api/documents/" + purged + "/purge", {{"purge_mapping", false}}), 200),
            (Json{{"id", purged}, {"status", "purged"}}));
  const Json after = body_of(get("/api/documents/" + purged), 200);
  EXPECT_EQ(after["status"], "purged");
  EXPECT_EQ(after["text"], "");
  EXPECT_EQ(services_.services().documents().original_bytes(purged), std::string());
  EXPECT_EQ(body_of(post("/api/documents/nope/purge", Json::object()), 404)["error_code"],
            "DOCUMENT_NOT_FOUND");

  EXPECT_EQ(body_of(get("/api/documents/" + kept), 200)["text"], "Anna Becker bleibt");
  std::set<std::pair<std::string, std::string>> listed;
  for (const Json& s : body_of(get("/api/projects/default/documents"), 200)) {
    listed.emplace(s["id"], s["status"]);
  }
  EXPECT_EQ(listed, (std::set<std::pair<std::string, std::string>>{{kept, "uploaded"},
                                                                   {purged, "purged"}}));
}

// A detection is added first so the document has stored detections, and then the key entry is
// dropped. From then on every intake and read answers 409, but the stored document is not removed:
// the service count stays 1.
TEST_F(DocumentIntake, MissingKeyRefusesIntakeAndReading) {
  const std::string id = paste("Anna Becker")["id"];
  body_of(post("/api/documents/" + id + "/detections",
               {{"start", 0}, {"end", 4}, {"text", "Anna"}, {"pii_type", "PERSON"}}),
          201);
  services_.memory_key_store().entry.reset();

  EXPECT_EQ(body_of(post("/api/documents/paste", {{"text", "x"}}), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(body_of(post("/api/documents/sample", {{"lang", "de"}}), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(body_of(upload("a.txt", "text/plain", "Text"), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(body_of(get("/api/documents/" + id), 409)["error_code"], "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(body_of(get("/api/documents/" + id + "/detections"), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(body_of(get("/api/projects/default/documents"), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(services_.services().documents().count_by_project("default"), 1);
}

// With the key store unreachable, encryption fails with 500 before anything is written, so the
// project stays empty.
TEST_F(DocumentIntake, UnreachableCredentialStoreStoresNothing) {
  services_.memory_key_store().reachable = false;
  EXPECT_EQ(body_of(post("/api/documents/paste", {{"text", "Anna Becker"}}), 500)["error_code"],
            "ENCRYPTION_FAILED");
  EXPECT_EQ(services_.services().documents().count_by_project("default"), 0);
}

// Everything the data directory holds, as one string of bytes.
std::string all_stored_bytes(const std::filesystem::path& dir) {
  std::string bytes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // Directories and other non-regular entries have no bytes of their own to read.
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps the bytes exactly as stored, so the search below sees them unaltered.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    bytes += content.str();
  }
  return bytes;
}

// The surname is in the uploaded text, the original bytes and a detection's surface, and the
// filename is in the metadata; none of them may appear anywhere in the data directory's bytes.
TEST_F(DocumentIntake, TextOriginalAndSurfacesAreNotStoredInTheClear) {
  const std::string secret = "Geheimrat Quirinus Zwetschgenbaum";
  const Json doc = body_of(upload("akte.txt", "text/plain", "Mandant: " + secret + "\n"), 201);
  const std::string id = doc["id"];
  const std::string surface = "Quirinus Zwetschgenbaum";
  // The text is ASCII, so a byte offset equals a UTF-16 offset: if the text keeps the uploaded
  // form, start is 19 ("Mandant: " is 9 bytes, "Geheimrat " 10) and end is 19 + 23 = 42.
  const auto start = static_cast<std::int64_t>(doc["text"].get<std::string>().find(surface));
  body_of(post("/api/documents/" + id + "/detections",
               {{"start", start},
                {"end", start + static_cast<std::int64_t>(surface.size())},
                {"text", surface},
                {"pii_type", "PERSON"}}),
          201);
  const std::string stored = all_stored_bytes(services_.data_dir());
  EXPECT_EQ(stored.find("Zwetschgenbaum"), std::string::npos);
  EXPECT_EQ(stored.find("akte.txt"), std::string::npos) << "the file name is sealed too";
  EXPECT_NE(stored.find("text/plain"), std::string::npos);  // the scan does see the database
}

}  // namespace
}  // namespace veskor::backend::documents
