// Results that must not hold an original value: each row is uploaded, a
// value is marked by hand at one place, the document is anonymized and
// exported; the export check must answer "verified" and the exported file's
// bytes (every package entry, every decoded MIME part) must not hold the
// value in any case. Rows whose value sits in parts that only the office or
// e-mail readers and writers reach are kept in tests of their own below.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "support/bookmark_references.hpp"
#include "support/export_leak_rows.hpp"

namespace veskor::backend::api {
namespace {

using namespace leaks;

TEST_F(ExportLeaks, RepeatedMixedCaseAndRejectedPlacesLeaveNothingBehind) {
  const std::string letter = "Sehr geehrter Herr Max Mustermann,\nMax Mustermann wohnt in Bonn. MAX  MUSTERMANN zahlt.\n";
  const std::vector<Row> rows = {
      {"txt: repeated value, mixed case", "brief.txt", "text/plain", letter, "txt", kName},
      {"txt: inside a finding that was rejected", "brief.txt", "text/plain",
       "Max Mustermann GmbH zahlt an Max Mustermann.", "txt", kName, 1, "Max Mustermann GmbH"},
      {"csv: repeated in other rows and case", "kunden.csv", "text/csv",
       "Name;Ort\nMax Mustermann;Bonn\nmax mustermann;K\u00f6ln\n\"Max Mustermann, Dr.\";Berlin\n", "csv", kName},
      {"docx: repeated, one place across a run boundary", "brief.docx", kDocxMime,
       docx("<w:p><w:r><w:t xml:space=\"preserve\">Herr Max Muster</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
            "<w:t>mann ruft an.</w:t></w:r></w:p>" +
            para("Max Mustermann zahlt.") + para("MAX MUSTERMANN")),
       "docx", kName, 1},
      {"docx: inside a finding that was rejected", "brief.docx", kDocxMime,
       docx(para("Max Mustermann GmbH") + para("Herr Max Mustermann")), "docx", kName, 1, "Max Mustermann GmbH"},
      {"odt: repeated in spans", "brief.odt", kOdtMime,
       odt("<text:p>Herr <text:span text:style-name=\"T1\">Max</text:span> Mustermann ruft an.</text:p>"
           "<text:p>Max Mustermann zahlt.</text:p>"),
       "odt", kName, 1},
      {"xlsx: repeated in other cells and case", "kunden.xlsx", kXlsxMime,
       xlsx({"Max Mustermann", "Akte max mustermann", "Max Mustermann"}), "xlsx", kName},
      {"rtf: repeated, split by formatting", "brief.rtf", "application/rtf",
       "{\\rtf1\\ansi Herr {\\b Max} Mustermann ruft an.\\par Max Mustermann zahlt.\\par}", "rtf", kName, 1},
      {"eml: subject and body repeat the value", "mail.eml", "message/rfc822",
       eml("Subject: Akte Max Mustermann\r\n",
           "Content-Type: text/plain; charset=utf-8\r\n\r\nMax Mustermann ruft an. MAX MUSTERMANN.\r\n"),
       "eml", kName, 1},
  };
  for (const Row& row : rows) check(row);
}

// Values in parts outside the body text of office documents: headers,
// footers, notes and comments.
TEST_F(ExportLeaks, OfficeHeadersFootersNotesAndCommentsLeaveNothingBehind) {
  auto hdr = [](const char* root, const std::string& text) {
    return "<?xml version=\"1.0\"?><w:" + std::string(root) + " " + kW + "><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:" + root + ">";
  };
  const std::string body = para("Herr Max Mustermann ruft an.");
  const std::vector<Row> rows = {
      {"docx: header", "brief.docx", kDocxMime, docx(body, {{"word/header1.xml", hdr("hdr", "Max Mustermann")}}), "docx", kName},
      {"docx: footer", "brief.docx", kDocxMime, docx(body, {{"word/footer1.xml", hdr("ftr", "Max Mustermann")}}), "docx", kName},
      {"docx: footnote", "brief.docx", kDocxMime,
       docx(body, {{"word/footnotes.xml", hdr("footnotes", "Siehe Max Mustermann")}}), "docx", kName},
      {"docx: comment", "brief.docx", kDocxMime,
       docx(body, {{"word/comments.xml",
                    "<?xml version=\"1.0\"?><w:comments " + std::string(kW) +
                        "><w:comment w:id=\"0\" w:author=\"Max Mustermann\"><w:p><w:r><w:t>Max Mustermann fragen"
                        "</w:t></w:r></w:p></w:comment></w:comments>"}}),
       "docx", kName},
  };
  for (const Row& row : rows) check(row);
}

// Values in an RTF document's information group and in hyperlink fields:
// the information's text fields are anonymized like the body, its author and
// operator emptied, and a link target loses the value in any encoding.
TEST_F(ExportLeaks, RtfDocumentInformationAndHyperlinksLeaveNothingBehind) {
  const std::vector<Row> rows = {
      {"rtf: title, subject, keywords, comment, company", "akte.rtf", "application/rtf",
       "{\\rtf1\\ansi{\\info{\\title Akte Max Mustermann}{\\subject Max Mustermann}{\\keywords Max Mustermann}"
       "{\\doccomm f\\'fcr Max Mustermann}{\\*\\company Max Mustermann GmbH}}Herr Max Mustermann ruft an.\\par}",
       "rtf", kName, 5},
      {"rtf: author and operator", "akte.rtf", "application/rtf",
       "{\\rtf1\\ansi{\\info{\\author Max Mustermann}{\\operator Max Mustermann}}Herr Max Mustermann ruft an.\\par}",
       "rtf", kName},
      {"rtf: a hyperlink's target, plain and encoded", "akte.rtf", "application/rtf",
       "{\\rtf1\\ansi Herr {\\field{\\*\\fldinst HYPERLINK \"https://example.com/Max Mustermann?n=Max%20Mustermann\"}"
       "{\\fldrslt Max Mustermann}} ruft an.\\par}",
       "rtf", kName},
  };
  for (const Row& row : rows) {
    check(row);
    // Read through extraction, the instruction never shows as text.
    const Json doc = body_of(upload(row.filename, row.mime, row.bytes), 201);
    EXPECT_EQ(doc["text"].get<std::string>().find("HYPERLINK"), std::string::npos) << row.name;
  }
}

// Bookmark and anchor names made of a person's name, in each format and
// each kind of name: with the person confirmed, the export check answers
// "verified" only once no part of the name is left anywhere in the file, and
// every reference of the written file still names one of its bookmarks.
TEST_F(ExportLeaks, BookmarkAndAnchorNamesLeaveNoPartOfTheNameBehind) {
  const std::string person = "Anna Zimtschnecke";
  const std::string rtf_start = "{\\rtf1\\ansi {\\*\\bkmkstart Zimtschnecke}Anna Zimtschnecke{\\*\\bkmkend Zimtschnecke}\\par ";
  const std::string docx_mark =
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Zimtschnecke\"/><w:r><w:t>Anna Zimtschnecke</w:t></w:r>"
      "<w:bookmarkEnd w:id=\"0\"/></w:p>";
  const std::string odt_ns = std::string(kOdtNs) + " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  auto odt_with_links = [&](const std::string& paragraphs) {
    return testing::zip_of({{"mimetype", kOdtMime},
                            {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + odt_ns +
                                                "><office:body><office:text>" + paragraphs +
                                                "</office:text></office:body></office:document-content>"}});
  };
  struct NameRow {
    Row row;
    std::string part;  // where the names stand ("" for an RTF file)
  };
  const std::vector<NameRow> rows = {
      {{"rtf: bookmark", "a.rtf", "application/rtf", rtf_start + "}", "rtf", person}, ""},
      {{"rtf: REF and PAGEREF fields", "a.rtf", "application/rtf",
        rtf_start + "{\\field{\\*\\fldinst REF Zimtschnecke \\\\h}{\\fldrslt Verweis}} "
                    "{\\field{\\*\\fldinst {PAGEREF zimtschnecke \\\\h}}{\\fldrslt 1}}\\par}",
        "rtf", person},
       ""},
      {{"rtf: hyperlink anchor", "a.rtf", "application/rtf",
        rtf_start + "{\\field{\\*\\fldinst HYPERLINK \\\\l \"Zimtschnecke\"}{\\fldrslt oben}}\\par}", "rtf", person},
       ""},
      {{"docx: bookmark", "a.docx", kDocxMime, docx(docx_mark), "docx", person}, "word/document.xml"},
      {{"docx: hyperlink anchor", "a.docx", kDocxMime,
        docx(docx_mark + "<w:p><w:hyperlink w:anchor=\"Zimtschnecke\"><w:r><w:t>oben</w:t></w:r></w:hyperlink></w:p>"),
        "docx", person},
       "word/document.xml"},
      {{"docx: simple fields", "a.docx", kDocxMime,
        docx(docx_mark + "<w:p><w:fldSimple w:instr=\" REF Zimtschnecke \\h \"><w:r><w:t>Verweis</w:t></w:r></w:fldSimple>"
                         "<w:fldSimple w:instr=\" HYPERLINK \\l &quot;Zimtschnecke&quot; \"><w:r><w:t>oben</w:t></w:r>"
                         "</w:fldSimple></w:p>"),
        "docx", person},
       "word/document.xml"},
      {{"docx: field code", "a.docx", kDocxMime,
        docx(docx_mark + "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
                         " PAGEREF Zimtschnecke \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                         "<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"),
        "docx", person},
       "word/document.xml"},
      {{"odt: bookmark", "a.odt", kOdtMime,
        odt_with_links("<text:p><text:bookmark text:name=\"Zimtschnecke\"/>Anna Zimtschnecke</text:p>"), "odt", person},
       "content.xml"},
      {{"odt: bookmark start and end", "a.odt", kOdtMime,
        odt_with_links("<text:p><text:bookmark-start text:name=\"Zimtschnecke\"/>Anna Zimtschnecke"
                       "<text:bookmark-end text:name=\"Zimtschnecke\"/></text:p>"),
        "odt", person},
       "content.xml"},
      {{"odt: bookmark reference", "a.odt", kOdtMime,
        odt_with_links("<text:p><text:bookmark text:name=\"Zimtschnecke\"/>Anna Zimtschnecke</text:p>"
                       "<text:p>Seite <text:bookmark-ref text:reference-format=\"page\" text:ref-name=\"Zimtschnecke\">1"
                       "</text:bookmark-ref></text:p>"),
        "odt", person},
       "content.xml"},
      {{"odt: internal link", "a.odt", kOdtMime,
        odt_with_links("<text:p><text:bookmark text:name=\"Zimtschnecke\"/>Anna Zimtschnecke</text:p>"
                       "<text:p><text:a xlink:type=\"simple\" xlink:href=\"#Zimtschnecke\">oben</text:a></text:p>"),
        "odt", person},
       "content.xml"},
      // The name joined, in lower or upper case.
      {{"rtf: joined lower-case bookmark", "a.rtf", "application/rtf",
        "{\\rtf1\\ansi {\\*\\bkmkstart annazimtschnecke}Anna Zimtschnecke{\\*\\bkmkend annazimtschnecke}\\par "
        "{\\field{\\*\\fldinst REF ANNAZIMTSCHNECKE \\\\h}{\\fldrslt Verweis}}\\par}",
        "rtf", person},
       ""},
      {{"docx: joined upper-case bookmark", "a.docx", kDocxMime,
        docx("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"ANNAZIMTSCHNECKE\"/><w:r><w:t>Anna Zimtschnecke</w:t></w:r>"
             "<w:bookmarkEnd w:id=\"0\"/></w:p><w:p><w:hyperlink w:anchor=\"annazimtschnecke\"><w:r><w:t>oben</w:t>"
             "</w:r></w:hyperlink></w:p>"),
        "docx", person},
       "word/document.xml"},
      {{"odt: joined lower-case bookmark", "a.odt", kOdtMime,
        odt_with_links("<text:p><text:bookmark text:name=\"annazimtschnecke\"/>Anna Zimtschnecke</text:p>"
                       "<text:p><text:a xlink:type=\"simple\" xlink:href=\"#annazimtschnecke\">oben</text:a></text:p>"),
        "odt", person},
       "content.xml"},
      {{"odt: joined upper-case bookmark", "a.odt", kOdtMime,
        odt_with_links("<text:p><text:bookmark-start text:name=\"ANNAZIMTSCHNECKE\"/>Anna Zimtschnecke"
                       "<text:bookmark-end text:name=\"ANNAZIMTSCHNECKE\"/></text:p>"),
        "odt", person},
       "content.xml"},
  };
  for (const NameRow& r : rows) {
    SCOPED_TRACE(r.row.name);
    const std::string id = anonymized_row(r.row);
    const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=" + r.row.format), 200);
    EXPECT_EQ(quality["status"], "verified") << quality.dump();
    const auto res = get("/api/documents/" + id + "/export?format=" + r.row.format + "&confirm_unverified=true");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(readable_bytes(res->body, r.row.format).find("zimtschnecke"), std::string::npos)
        << "the exported file still holds the surname";
    const std::string names = r.part.empty() ? res->body : testing::zip_entry(res->body, r.part);
    const testing::BookmarkUse use = testing::bookmark_use(names, r.row.format);
    EXPECT_FALSE(use.defined.empty()) << names;
    EXPECT_EQ(testing::dangling_references(use, r.row.format), std::vector<std::string>{}) << names;
  }
}

// An ODT bibliography mark whose fields hold a confirmed person and a
// confirmed URL: the export check answers "verified" only once neither is
// left in the file.
TEST_F(ExportLeaks, BibliographyMarksLeaveNothingBehind) {
  const std::string url = "https://example.org/buch/4711";
  const std::string bytes = odt(
      "<text:p>Anna Zimtschnecke schreibt auf " + url + " <text:bibliography-mark text:identifier=\"Zimtschnecke2020\" "
      "text:bibliography-type=\"www\" text:author=\"Zimtschnecke, Anna\" text:url=\"" + url + "\">[1]"
      "</text:bibliography-mark></text:p>");
  const Json doc = body_of(upload("quellen.odt", kOdtMime, bytes), 201);
  const std::string id = doc["id"];
  const std::string text = doc["text"];
  const std::string detections = "/api/documents/" + id + "/detections";
  body_of(post(detections, marking(text, "Anna Zimtschnecke", 0, "PERSON")), 201);
  body_of(post(detections, marking(text, url, 0, "URL")), 201);
  body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200);
  const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=odt"), 200);
  EXPECT_EQ(quality["status"], "verified") << quality.dump();
  const auto res = get("/api/documents/" + id + "/export?format=odt&confirm_unverified=true");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const std::string readable = readable_bytes(res->body, "odt");
  for (const char* gone : {"zimtschnecke", "example.org/buch"}) {
    EXPECT_EQ(readable.find(gone), std::string::npos) << gone;
  }
}

// Values in e-mail transport headers.
TEST_F(ExportLeaks, EmailTransportHeadersLeaveNothingBehind) {
  const std::string plain = "Content-Type: text/plain; charset=utf-8\r\n\r\nHerr Max Mustermann ruft an.\r\n";
  const std::vector<Row> rows = {
      {"eml: transport headers", "mail.eml", "message/rfc822",
       eml("Subject: Akte\r\nReceived: from max-mustermann.example (Max Mustermann) by mx.example\r\n"
           "Message-ID: <Max.Mustermann@example.com>\r\nX-Mailer: Max Mustermann Mail 1.0\r\n"
           "Authentication-Results: mx.example; auth=pass smtp.auth=Max Mustermann\r\n",
           plain),
       "eml", kName},
  };
  for (const Row& row : rows) check(row);
}

// The export check says "unverified" and names the place whenever a value
// the user confirmed is still in the file, even when the anonymized text
// itself holds it (a confirmed finding of a type left out of the result).
TEST_F(ExportLeaks, AConfirmedValueLeftInTheFileIsNeverVerified) {
  const Json doc = paste("Herr Max Mustermann, Max Mustermann.");
  const std::string id = doc["id"];
  body_of(post("/api/documents/" + id + "/detections",
               {{"start", 5}, {"end", 19}, {"text", kName}, {"pii_type", "PERSON"}}),
          201);
  const Json result =
      body_of(post("/api/documents/" + id + "/anonymize", {{"enabled_types", Json::array({"EMAIL"})}}), 200);
  ASSERT_EQ(result["anonymized_text"], "Herr Max Mustermann, Max Mustermann.");
  const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=txt"), 200);
  EXPECT_EQ(quality["status"], "unverified");
  EXPECT_EQ(quality["requires_confirmation"], true);
  EXPECT_EQ(quality["warning_codes"], Json::array({"EXPORT_SURFACE_REMAINS"}));
  EXPECT_NE(std::find(quality["unresolved_surfaces"].begin(), quality["unresolved_surfaces"].end(), "document text"),
            quality["unresolved_surfaces"].end());
  for (const Json& place : quality["unresolved_surfaces"]) {
    EXPECT_EQ(place.get<std::string>().find("Mustermann"), std::string::npos) << "never the value itself";
  }
}

// Checks of a made file against what it must not hold, place by place.
TEST(ExportCheck, NamesEveryPlaceThatStillHoldsAnOriginal) {
  using exporting::ExportFormat;
  struct Case {
    std::string name;
    ExportFormat format;
    std::string file;
    std::string anonymized_text;
    std::vector<std::string> unresolved;  // empty: verified
  };
  const std::string anonymized = "Herr [PERSON_1] ruft an.\n";
  const std::vector<Case> cases = {
      {"the value is gone", ExportFormat::Txt, anonymized, anonymized, {}},
      {"a copy the anonymized text holds as well", ExportFormat::Txt, "Herr [PERSON_1], Max Mustermann.\n",
       "Herr [PERSON_1], Max Mustermann.\n", {"document text"}},
      {"other case and white space", ExportFormat::Txt, "max\n  MUSTERMANN", anonymized, {"document text"}},
      {"a placeholder is not the value", ExportFormat::Txt, "[PERSON_1] and [person_2]", anonymized, {}},
      {"a header part", ExportFormat::Docx,
       docx(para("Herr [PERSON_1] ruft an."),
            {{"word/header1.xml", "<?xml version=\"1.0\"?><w:hdr " + std::string(kW) +
                                      "><w:p><w:r><w:t>Max </w:t></w:r><w:r><w:t>Mustermann</w:t></w:r></w:p></w:hdr>"}}),
       anonymized, {"word/header1.xml"}},
      {"a property as an attribute", ExportFormat::Docx,
       docx(para("Herr [PERSON_1] ruft an."),
            {{"docProps/custom.xml", "<?xml version=\"1.0\"?><Properties><property name=\"Max Mustermann\"/></Properties>"}}),
       anonymized, {"docProps/custom.xml"}},
      {"an e-mail transport header", ExportFormat::Eml,
       eml("Subject: Akte\r\nReceived: from max-mustermann (Max Mustermann) by mx\r\n",
           "Content-Type: text/plain; charset=utf-8\r\n\r\nHerr [PERSON_1] ruft an.\r\n"),
       anonymized, {"message headers"}},
      {"an HTML link target in base64", ExportFormat::Eml,
       eml("Subject: Akte\r\n",
           "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
           "Herr [PERSON_1]\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           // <p><a href="https://example.com/?n=Max%20Mustermann">[PERSON_1]</a></p>
           "PHA+PGEgaHJlZj0iaHR0cHM6Ly9leGFtcGxlLmNvbS8/bj1NYXglMjBNdXN0ZXJtYW5uIj5bUEVSU09OXzFdPC9hPjwvcD4=\r\n"
           "--b--\r\n"),
       anonymized, {"message part 1.2 (text/html)"}},
  };
  for (const Case& c : cases) {
    exporting::ExportSource source;
    source.anonymized_text = c.anonymized_text;
    source.replacements = {{kName, "[PERSON_1]", 5, 19}};
    exporting::ExportedFile file;
    file.bytes = c.file;
    const exporting::ExportQuality quality = exporting::check_export(source, c.format, file);
    for (const std::string& place : c.unresolved) {
      EXPECT_NE(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), place),
                quality.unresolved_surfaces.end())
          << c.name << ": " << place << " not named";
    }
    if (c.unresolved.empty()) {
      EXPECT_TRUE(quality.verified()) << c.name << ": " << nlohmann::json(quality.unresolved_surfaces).dump();
    } else {
      EXPECT_EQ(quality.status, "unverified") << c.name;
    }
  }
  // A confirmed value that was never replaced counts like a replaced one.
  exporting::ExportSource source;
  source.anonymized_text = "Herr Max Mustermann";
  source.confirmed_originals = {kName};
  exporting::ExportedFile file;
  file.bytes = "Herr Max Mustermann";
  EXPECT_FALSE(exporting::check_export(source, exporting::ExportFormat::Txt, file).verified());
}

}  // namespace
}  // namespace veskor::backend::api
