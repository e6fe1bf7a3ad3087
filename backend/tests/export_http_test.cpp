/*
 * Drives the export endpoints over HTTP: a pasted or uploaded document gets one name marked by
 * hand as a confirmed PERSON detection and is anonymized. The tests then check the export-quality
 * answer, the export response's status and headers, and the exported bytes read back through
 * extraction. ExportApi adds two helpers to the DocumentsApi fixture: one marks the name and
 * anonymizes, the other reads an error code. Anonymizing must come before any export: without a
 * stored result the export answers 404, and rejecting the finding afterwards makes the result
 * stale (409). The last test shows that exporting only reads the stored result and the project's
 * mapping.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/pdf/writer.hpp"
#include "extraction/extract.hpp"
#include "support/documents_api.hpp"
#include "support/export_fixtures.hpp"
#include "support/shared_documents.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::api {
namespace {

using Json = nlohmann::json;

// MIME type used both to upload a DOCX and as the Content-Type a DOCX export must answer with.
constexpr const char* kDocxMime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
// The name starts after the 19 ASCII bytes of "Sehr geehrter Herr " and ends at 33, so the letter
// gives the helper below equal byte and UTF-16 offsets.
const std::string kLetter = "Sehr geehrter Herr Max Mustermann,\nwir melden uns.\n";

// A minimal DOCX package with the name split over two runs, plus an embedded object entry whose
// bytes the check cannot read; that entry is what makes its DOCX export unverified in
// AnUnverifiedExportNeedsConfirmation.
std::string docx_with_embedding() {
  return testing::zip_of({
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml",
       "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
       "<w:p><w:r><w:t xml:space=\"preserve\">Sehr geehrter Herr Max </w:t></w:r><w:r><w:t>Mustermann,</w:t></w:r></w:p>"
       "</w:body></w:document>"},
      {"word/embeddings/oleObject1.bin", "opaque"},
  });
}

// Fixture for these tests; requests and body_of come from DocumentsApi, and body_of is given the
// status each call is expected to answer.
class ExportApi : public testing::DocumentsApi {
 protected:
  // Marks the name by hand (confirmed) and anonymizes; answers the result.
  Json anonymize_name(const std::string& id, const std::string& text) {
    // Only the first place of the name is marked, and the text must hold it; later places stay
    // unmarked.
    const std::size_t at = text.find("Max Mustermann");
    // Detection offsets count UTF-16 units, so the byte offset of the name becomes the UTF-16
    // length of the text before it; the two differ once a character such as "ü" (two bytes, one
    // unit) stands before the name.
    const std::size_t start = util::utf16_length(text.substr(0, at));
    // The end adds 14, the UTF-16 length of the ASCII name, and the detection endpoint must answer
    // 201 for the new finding.
    body_of(post("/api/documents/" + id + "/detections",
                 {{"start", start}, {"end", start + 14}, {"text", "Max Mustermann"}, {"pii_type", "PERSON"}}),
            201);
    // Sends an empty object as the body; the answer, with its anonymized_text, is returned for the
    // tests to compare exports with.
    return body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200);
  }

  // Expects the given status and answers the body's error_code, or an empty string when the body
  // is not a JSON object or has no such field, so a wrong answer shows up as a mismatch of codes.
  std::string error_code(const std::string& path, int status) {
    const Json body = body_of(get(path), status);
    return body.is_object() ? body.value("error_code", "") : "";
  }
};

TEST_F(ExportApi, TxtOfAPastedLetterIsVerifiedAndCarriesTheResultHeaders) {
  const std::string id = paste(kLetter)["id"];
  const Json result = anonymize_name(id, kLetter);
  // Only the marked span changes; the rest of the letter stays byte for byte.
  ASSERT_EQ(result["anonymized_text"], "Sehr geehrter Herr [PERSON_1],\nwir melden uns.\n");

  EXPECT_EQ(body_of(get("/api/documents/" + id + "/export-quality?format=txt"), 200),
            Json({{"requires_confirmation", false},
                  {"status", "verified"},
                  {"warning_codes", Json::array()},
                  {"unresolved_surfaces", Json::array()}}));

  // Confirmation is explicitly declined, yet the answer is 200, because a verified export needs
  // none.
  const auto res = get("/api/documents/" + id + "/export?format=txt&confirm_unverified=false");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  // The TXT export is the stored anonymized text byte for byte, with nothing added before or after
  // it.
  EXPECT_EQ(res->body, result["anonymized_text"]);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  // The result headers repeat the quality answer; for a pasted text with one replaced name every
  // counter header is "0".
  EXPECT_EQ(res->get_header_value("X-Veskor-Quality-Status"), "verified");
  EXPECT_EQ(res->get_header_value("X-Veskor-Warning-Codes"), "[]");
  EXPECT_EQ(res->get_header_value("X-Veskor-Layout-Adjusted"), "0");
  EXPECT_EQ(res->get_header_value("X-Veskor-Redacted-Scan"), "0");
  EXPECT_EQ(res->get_header_value("X-Veskor-Rename-Not-Applied"), "0");
  EXPECT_EQ(res->get_header_value("X-Veskor-Attachments-Replaced"), "0");
}

TEST_F(ExportApi, RefusalsAnswerTheirCodes) {
  const std::string id = paste(kLetter)["id"];
  const std::string base = "/api/documents/" + id;
  // Before any anonymization there is nothing to export, so even a valid format answers 404.
  EXPECT_EQ(error_code(base + "/export?format=txt", 404), "ANONYMIZATION_NOT_FOUND");
  anonymize_name(id, kLetter);
  // Unknown, absent and upper-case format names are all unsupported, so format names are matched
  // exactly. docx and pdf are known formats but are not offered for a pasted text, and an unknown
  // document id answers 404.
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {base + "/export?format=exe", 400, "UNSUPPORTED_EXPORT_FORMAT"},
      {base + "/export-quality", 400, "UNSUPPORTED_EXPORT_FORMAT"},
      {base + "/export-quality?format=TXT", 400, "UNSUPPORTED_EXPORT_FORMAT"},
      {base + "/export?format=docx", 400, "EXPORT_FORMAT_UNAVAILABLE"},
      {base + "/export-quality?format=pdf", 400, "EXPORT_FORMAT_UNAVAILABLE"},
      {"/api/documents/nope/export?format=txt", 404, "DOCUMENT_NOT_FOUND"},
  };
  for (const auto& [path, status, code] : cases) EXPECT_EQ(error_code(path, status), code) << path;

  // A review change after anonymizing makes the stored result stale.
  const Json detections = body_of(get(base + "/detections"), 200);
  // Rejecting the one confirmed finding after anonymizing changes the findings without a new
  // anonymization.
  body_of(patch(base + "/detections/" + detections[0]["id"].get<std::string>(), {{"status", "rejected"}}), 200);
  // Both the export and its quality check refuse the stale result with 409 instead of serving it.
  EXPECT_EQ(error_code(base + "/export?format=txt", 409), "ANONYMIZATION_STALE");
  EXPECT_EQ(error_code(base + "/export-quality?format=txt", 409), "ANONYMIZATION_STALE");
}

TEST_F(ExportApi, AnUnverifiedExportNeedsConfirmation) {
  const Json doc = body_of(upload("brief.docx", kDocxMime, docx_with_embedding()), 201);
  const std::string id = doc["id"];
  // The extracted text holds the name whole even though the package splits it across two runs, so
  // the helper finds and marks it there.
  anonymize_name(id, doc["text"]);
  const std::string base = "/api/documents/" + id;

  // The name is gone from the text, so the only unresolved surface is the embedded entry, named by
  // its package path.
  const Json quality = body_of(get(base + "/export-quality?format=docx"), 200);
  EXPECT_EQ(quality, Json({{"requires_confirmation", true},
                           {"status", "unverified"},
                           {"warning_codes", {"EXPORT_EMBEDDED_CONTENT_UNVERIFIED"}},
                           {"unresolved_surfaces", {"word/embeddings/oleObject1.bin"}}}));

  // Without confirm_unverified=true, whether the parameter is false or absent, an unverified
  // export is refused with 409.
  EXPECT_EQ(error_code(base + "/export?format=docx&confirm_unverified=false", 409), "REDACTION_VERIFICATION_FAILED");
  EXPECT_EQ(error_code(base + "/export?format=docx", 409), "REDACTION_VERIFICATION_FAILED");

  // Confirming serves the file anyway, and its headers say it is unverified and why.
  const auto res = get(base + "/export?format=docx&confirm_unverified=true");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->get_header_value("Content-Type"), kDocxMime);
  EXPECT_EQ(res->get_header_value("X-Veskor-Quality-Status"), "unverified");
  EXPECT_EQ(Json::parse(res->get_header_value("X-Veskor-Warning-Codes")),
            Json::array({"EXPORT_EMBEDDED_CONTENT_UNVERIFIED"}));
  // Reading the export back gives only the paragraph with the placeholder; the embedded entry adds
  // no text.
  const auto reread = extraction::extract(res->body, "out.docx", "");
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(reread.document().text, "Sehr geehrter Herr [PERSON_1],\n");

  // The text of the same document needs no confirmation.
  EXPECT_EQ(body_of(get(base + "/export-quality?format=txt"), 200)["status"], "verified");
}

TEST_F(ExportApi, NativeFormatsReadBackWithoutTheName) {
  struct Case {
    const char* filename;
    const char* mime;
    std::string bytes;
    const char* format;
    const char* content_type;
  };
  // In the RTF row a bold group splits the name's runs. In the e-mail row the name stands only in
  // the Subject header, so the extracted text must show that header for the helper to find the
  // name.
  const std::vector<Case> cases = {
      {"kunden.csv", "text/csv", "Name;Ort\nMax Mustermann;Bonn\n", "csv", "text/csv; charset=utf-8"},
      {"brief.rtf", "application/rtf", "{\\rtf1\\ansi Herr {\\b Max} Mustermann ruft an.\\par}", "rtf", "application/rtf"},
      {"mail.eml", "message/rfc822",
       "From: info@example.com\r\nSubject: Akte Max Mustermann\r\nDate: Mon, 14 Dec 2026 10:00:00 +0100\r\n"
       "Content-Type: text/plain; charset=utf-8\r\n\r\nBitte um R\u00fcckruf.\r\n",
       "eml", "message/rfc822"},
  };
  for (const Case& c : cases) {
    const Json doc = body_of(upload(c.filename, c.mime, c.bytes), 201);
    const std::string id = doc["id"];
    anonymize_name(id, doc["text"]);
    // Each document is exported in its own format without confirmation, which succeeds only when
    // the check verifies the file.
    const auto res = get("/api/documents/" + id + "/export?format=" + c.format + "&confirm_unverified=false");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << c.filename << ": " << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.content_type) << c.filename;
    EXPECT_EQ(res->get_header_value("X-Veskor-Quality-Status"), "verified") << c.filename;
    const auto reread = extraction::extract(res->body, std::string("out.") + c.format, "");
    ASSERT_TRUE(reread.ok()) << c.filename;
    // Extraction of the exported file must show the placeholder and not even the family name
    // alone.
    EXPECT_EQ(reread.document().text.find("Mustermann"), std::string::npos) << c.filename;
    EXPECT_NE(reread.document().text.find("[PERSON_1]"), std::string::npos) << c.filename;
  }
}

// A PDF's pages are edited in place: its layout is kept, and the answer says so.
TEST_F(ExportApi, PdfIsEditedInPlaceAndSaysItsLayoutIsKept) {
  // The PDF is written from the letter's text, so the name stands on its page as extractable text.
  const Json doc = body_of(upload("brief.pdf", "application/pdf", exporting::pdf_from_text(kLetter)), 201);
  const std::string id = doc["id"];
  anonymize_name(id, doc["text"]);
  const auto res = get("/api/documents/" + id + "/export?format=pdf&confirm_unverified=false");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/pdf");
  // The layout header is "0": the page is edited where the name stood, and the placeholder is read
  // back in its place.
  EXPECT_EQ(res->get_header_value("X-Veskor-Layout-Adjusted"), "0");
  EXPECT_EQ(res->get_header_value("X-Veskor-Quality-Status"), "verified");
  const auto reread = extraction::extract(res->body, "out.pdf", "");
  ASSERT_TRUE(reread.ok());
  EXPECT_NE(reread.document().text.find("Herr [PERSON_1]"), std::string::npos);
  EXPECT_EQ(reread.document().text.find("Mustermann"), std::string::npos);
}

// An export reads the stored anonymization and its mapping and changes
// neither: a real paper with every detected finding accepted (people named
// whole and by initials), exported in every format its type allows, leaves
// its project's mapping as it was, and the text copied before the exports
// restores the same after them.
TEST_F(ExportApi, ExportsOfARealPaperLeaveTheMappingAsItWas) {
  // Reads the real paper from the shared documents; an empty read means they are not present, and
  // the test stops.
  const std::string bytes = testing::read_bytes(testing::shared_documents_dir() / "pdf" / "testJournalParser.pdf");
  ASSERT_FALSE(bytes.empty()) << "the shared documents are missing";
  const Json doc = body_of(upload("testJournalParser.pdf", "application/pdf", bytes), 201);
  const std::string base = "/api/documents/" + doc["id"].get<std::string>();
  const std::string project = doc["project_id"];
  // Detection goes through the raw client with the fixture's auth headers; its answer is an event
  // stream, which counts as finished only when it holds the complete event.
  const auto detected = client_.Post((base + "/detect").c_str(), auth_, "", "application/json");
  ASSERT_TRUE(detected);
  ASSERT_NE(detected->body.find("event: complete"), std::string::npos) << detected->body;
  // Every detected finding is confirmed at once, so the mapping holds all of them before the first
  // export.
  body_of(post(base + "/detections/bulk-update", {{"action", "confirm_all"}}), 200);
  const std::string copied = body_of(post(base + "/anonymize", Json::object()), 200)["anonymized_text"];
  ASSERT_NE(copied.find("[PERSON_1]"), std::string::npos);
  // Restores a text through the project's mapping; it is run before and after the exports to show
  // the placeholders still map back the same way.
  const auto restore = [&](const std::string& text) {
    return body_of(post("/api/anonymization/deanonymize", {{"project_id", project}, {"text", text}}), 200)
        .value("restored_text", "");
  };
  // Snapshots taken before any export; every later reading is compared with these.
  const Json mapping = body_of(get("/api/projects/" + project + "/mapping"), 200);
  const std::string restored = restore(copied);

  int exported = 0;
  for (const char* format : {"txt", "docx", "pdf", "eml", "csv", "rtf", "odt", "xlsx"}) {
    const auto res = get(base + "/export?format=" + format + "&confirm_unverified=true");
    ASSERT_TRUE(res);
    // A format the PDF's type does not offer answers 400 and is skipped; any other status must be
    // 200.
    if (res->status == 400) continue;  // not a format of a PDF
    EXPECT_EQ(res->status, 200) << format << ": " << res->body;
    ++exported;
    EXPECT_EQ(body_of(get("/api/projects/" + project + "/mapping"), 200), mapping) << "after " << format;
  }
  // Exactly two of the eight formats are offered for a PDF upload.
  EXPECT_EQ(exported, 2);
  // The stored result is still the text copied before the exports.
  EXPECT_EQ(body_of(get(base + "/anonymized"), 200)["anonymized_text"], copied);
  EXPECT_EQ(restore(copied), restored);
  // Anonymizing the same findings again gives the same text.
  EXPECT_EQ(body_of(post(base + "/anonymize", Json::object()), 200)["anonymized_text"], copied);
  // Anonymizing again leaves the mapping equal to the snapshot, so no new placeholders were made.
  EXPECT_EQ(body_of(get("/api/projects/" + project + "/mapping"), 200), mapping);
}

}  // namespace
}  // namespace veskor::backend::api
