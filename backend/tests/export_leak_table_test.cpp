// Results that must not hold an original value: each row is uploaded, a
// value is marked by hand at one place, the document is anonymized and
// exported; the export check must answer "verified" and the exported file's
// bytes (every package entry, every decoded MIME part) must not hold the
// value in any case. Rows whose value sits in parts that only the office or
// e-mail readers and writers reach are kept in tests of their own below.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/text_decoding.hpp"
#include "support/bookmark_references.hpp"
#include "support/export_leak_rows.hpp"

namespace veskor::backend::api {
namespace {

using namespace leaks;

// Places of the value beyond the marked one, in another case, spacing or formatting, or inside a
// rejected wider finding, must all be replaced: marking one place confirms the value, not only
// that span. A row's seventh field picks the marked place, counted from zero, so mark 1 picks the
// second place. The eighth field names a wider finding that is rejected.
TEST_F(ExportLeaks, RepeatedMixedCaseAndRejectedPlacesLeaveNothingBehind) {
  // Three places of the name: the third is upper case with two spaces between its parts, so
  // matching must ignore case and the width of white space.
  const std::string letter = "Sehr geehrter Herr Max Mustermann,\nMax Mustermann wohnt in Bonn. MAX  MUSTERMANN zahlt.\n";
  // In both rejected-finding rows the name inside "Max Mustermann GmbH" must still go, because the
  // name itself is confirmed at its second place.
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
  // Builds a standalone WordprocessingML part with the given root element and a single run of
  // text; kW supplies the namespace declarations, so each part parses like the body.
  auto hdr = [](const char* root, const std::string& text) {
    return "<?xml version=\"1.0\"?><w:" + std::string(root) + " " + kW + "><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:" + root + ">";
  };
  // The body holds the value once; each row adds one further part that repeats it, so the copy in
  // that part can only be found by its value, not by a marked position.
  const std::string body = para("Herr Max Mustermann ruft an.");
  // Header and footer rows use their own root elements and the footnote row is wrapped the same
  // way. The comment row also holds the value in its author attribute, which is markup, not text.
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
  // The first row marks the sixth place of the value (mark 5): the information fields hold it five
  // times and the body once, and every place must go. The company field sits in an ignorable
  // destination, and the comment holds a hex-escaped character before the name.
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
  // Beyond the shared check, each row is uploaded once more to see what extraction shows as its
  // text.
  for (const Row& row : rows) {
    check(row);
    // Read through extraction, the instruction never shows as text.
    const Json doc = body_of(upload(row.filename, row.mime, row.bytes), 201);
    // The field instruction and its link target stay out of the text a user works on; rows without
    // a field meet this at once.
    EXPECT_EQ(doc["text"].get<std::string>().find("HYPERLINK"), std::string::npos) << row.name;
  }
}

// Bookmark and anchor names made of a person's name, in each format and
// each kind of name: with the person confirmed, the export check answers
// "verified" only once no part of the name is left anywhere in the file, and
// every reference of the written file still names one of its bookmarks.
TEST_F(ExportLeaks, BookmarkAndAnchorNamesLeaveNoPartOfTheNameBehind) {
  // The bookmark names below use the family name alone, or both parts joined, and never the name
  // as written, so the value has to be found inside them.
  const std::string person = "Anna Zimtschnecke";
  // Opens an RTF file with a bookmark around the name; each row closes the group itself, some
  // after adding fields that refer to the bookmark.
  const std::string rtf_start = "{\\rtf1\\ansi {\\*\\bkmkstart Zimtschnecke}Anna Zimtschnecke{\\*\\bkmkend Zimtschnecke}\\par ";
  const std::string docx_mark =
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Zimtschnecke\"/><w:r><w:t>Anna Zimtschnecke</w:t></w:r>"
      "<w:bookmarkEnd w:id=\"0\"/></w:p>";
  // Adds the xlink namespace that the internal-link rows' href attributes need.
  const std::string odt_ns = std::string(kOdtNs) + " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // Packs only a mimetype entry and content.xml, so the namespace declarations are exactly the
  // ones given here.
  auto odt_with_links = [&](const std::string& paragraphs) {
    return testing::zip_of({{"mimetype", kOdtMime},
                            {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + odt_ns +
                                                "><office:body><office:text>" + paragraphs +
                                                "</office:text></office:body></office:document-content>"}});
  };
  // Pairs a row with where its bookmark names stand, since bookmark_use reads one XML entry or one
  // whole RTF file.
  struct NameRow {
    Row row;
    std::string part;  // where the names stand ("" for an RTF file)
  };
  // The PAGEREF row refers in lower case to a bookmark defined with a capital, and the joined RTF
  // and DOCX rows mix upper and lower case between bookmark and reference; each reference must
  // still name a defined bookmark after the rename. The simple-field row escapes its quotes as
  // &quot;, and the field-code row puts its instruction in an instrText run between the begin and
  // separate markers.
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
    // verified_export yields the exported bytes; an empty result ends the row before any search.
    const std::string file = verified_export(r.row);
    ASSERT_FALSE(file.empty());
    // Only the family name is searched for, since that is what the bookmark names carry, in the
    // decoded content of every part.
    EXPECT_EQ(readable_bytes(file, r.row.format).find("zimtschnecke"), std::string::npos)
        << "the exported file still holds the surname";
    // RTF keeps its bookmarks in the file itself; the package formats keep them in the one entry
    // named by the row.
    const std::string names = r.part.empty() ? file : testing::zip_entry(file, r.part);
    const testing::BookmarkUse use = testing::bookmark_use(names, r.row.format);
    // At least one bookmark must still be defined, so a row cannot pass by dropping every bookmark
    // along with the name.
    EXPECT_FALSE(use.defined.empty()) << names;
    // No reference may name a bookmark that the written file no longer defines; the list of such
    // references must be empty.
    EXPECT_EQ(testing::dangling_references(use, r.row.format), std::vector<std::string>{}) << names;
  }
}

// An ODT bibliography mark whose fields hold a confirmed person and a
// confirmed URL: the export check answers "verified" only once neither is
// left in the file.
TEST_F(ExportLeaks, BibliographyMarksLeaveNothingBehind) {
  // The URL is a value of its own and stands both in the text and in the mark's url attribute. The
  // author attribute holds the name reversed with a comma, and the identifier joins the family
  // name to digits.
  const std::string url = "https://example.org/buch/4711";
  const std::string bytes = odt(
      "<text:p>Anna Zimtschnecke schreibt auf " + url + " <text:bibliography-mark text:identifier=\"Zimtschnecke2020\" "
      "text:bibliography-type=\"www\" text:author=\"Zimtschnecke, Anna\" text:url=\"" + url + "\">[1]"
      "</text:bibliography-mark></text:p>");
  const Json doc = body_of(upload("quellen.odt", kOdtMime, bytes), 201);
  const std::string id = doc["id"];
  const std::string text = doc["text"];
  const std::string detections = "/api/documents/" + id + "/detections";
  // Marks the person and the URL each at one place of the extracted text, each under its own type.
  body_of(post(detections, marking(text, "Anna Zimtschnecke", 0, "PERSON")), 201);
  body_of(post(detections, marking(text, url, 0, "URL")), 201);
  body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200);
  // Verified here means the check found neither value in any field of the bibliography mark.
  const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=odt"), 200);
  EXPECT_EQ(quality["status"], "verified") << quality.dump();
  // Confirmation is sent even though the check was expected to answer verified, so the bytes are
  // still searched if that expectation fails.
  const auto res = get("/api/documents/" + id + "/export?format=odt&confirm_unverified=true");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const std::string readable = readable_bytes(res->body, "odt");
  // The URL is searched for without its scheme, which also catches a copy written with another
  // scheme or with none.
  for (const char* gone : {"zimtschnecke", "example.org/buch"}) {
    EXPECT_EQ(readable.find(gone), std::string::npos) << gone;
  }
}

// Values in e-mail transport headers.
TEST_F(ExportLeaks, EmailTransportHeadersLeaveNothingBehind) {
  // A plain body that holds the value once, which is where the row marks it; the copies in the
  // headers must go by value alone.
  const std::string plain = "Content-Type: text/plain; charset=utf-8\r\n\r\nHerr Max Mustermann ruft an.\r\n";
  // The header copies include one joined by a hyphen in a host name and one joined by a dot in a
  // Message-ID, besides plain copies in a comment, a mailer name and an authentication result.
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
  // Marks the first place, offsets 5 to 19: "Herr " is five characters and the name fourteen.
  body_of(post("/api/documents/" + id + "/detections",
               {{"start", 5}, {"end", 19}, {"text", kName}, {"pii_type", "PERSON"}}),
          201);
  // Only EMAIL findings are replaced, so the confirmed PERSON finding stays in the result, as the
  // next line asserts.
  const Json result =
      body_of(post("/api/documents/" + id + "/anonymize", {{"enabled_types", Json::array({"EMAIL"})}}), 200);
  ASSERT_EQ(result["anonymized_text"], "Herr Max Mustermann, Max Mustermann.");
  const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=txt"), 200);
  EXPECT_EQ(quality["status"], "unverified");
  EXPECT_EQ(quality["requires_confirmation"], true);
  // This warning code alone says that a confirmed value is still in the file.
  EXPECT_EQ(quality["warning_codes"], Json::array({"EXPORT_SURFACE_REMAINS"}));
  // Other surfaces may be named as well; "document text" must be among them.
  EXPECT_NE(std::find(quality["unresolved_surfaces"].begin(), quality["unresolved_surfaces"].end(), "document text"),
            quality["unresolved_surfaces"].end());
  // Surfaces name where a value stands and never quote it, or the answer itself would carry the
  // value.
  for (const Json& place : quality["unresolved_surfaces"]) {
    EXPECT_EQ(place.get<std::string>().find("Mustermann"), std::string::npos) << "never the value itself";
  }
}

// Checks of a made file against what it must not hold, place by place.
TEST(ExportCheck, NamesEveryPlaceThatStillHoldsAnOriginal) {
  using exporting::ExportFormat;
  // One file is checked directly, without the server: each expected surface must be named, and an
  // empty list means the file must verify.
  struct Case {
    std::string name;
    ExportFormat format;
    std::string file;
    std::string anonymized_text;
    std::vector<std::string> unresolved;  // empty: verified
  };
  // What a correct export of the letter would hold; most cases check their files against this
  // text.
  const std::string anonymized = "Herr [PERSON_1] ruft an.\n";
  // The second case shows that a copy the anonymized text also holds is still named. The third
  // splits the value with a newline and two spaces in mixed case. The fourth shows that
  // placeholders, in any case, are not taken for the value.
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
  // The header case splits the value over two runs, the property case holds it in an attribute,
  // and the e-mail header joins it with a hyphen in lower case. The HTML part is base64, so the
  // check must decode it before searching, and the surface names that part by its position and
  // type.
  for (const Case& c : cases) {
    exporting::ExportSource source;
    source.anonymized_text = c.anonymized_text;
    // Each replacement gives the original, its placeholder and its span in the original text: 5 to
    // 19, where the name stood after "Herr ".
    source.replacements = {{kName, "[PERSON_1]", 5, 19}};
    exporting::ExportedFile file;
    file.bytes = c.file;
    const exporting::ExportQuality quality = exporting::check_export(source, c.format, file);
    // Each expected place must be named; other places named as well do not count against the case.
    for (const std::string& place : c.unresolved) {
      EXPECT_NE(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), place),
                quality.unresolved_surfaces.end())
          << c.name << ": " << place << " not named";
    }
    // An empty list requires verified(); otherwise only the status string is compared.
    if (c.unresolved.empty()) {
      EXPECT_TRUE(quality.verified()) << c.name << ": " << nlohmann::json(quality.unresolved_surfaces).dump();
    } else {
      EXPECT_EQ(quality.status, "unverified") << c.name;
    }
  }
  // A confirmed value that was never replaced counts like a replaced one.
  exporting::ExportSource source;
  // There are no replacements at all: the value is known only as a confirmed original, and a file
  // that still holds it is enough to refuse verification.
  source.anonymized_text = "Herr Max Mustermann";
  source.confirmed_originals = {kName};
  exporting::ExportedFile file;
  file.bytes = "Herr Max Mustermann";
  EXPECT_FALSE(exporting::check_export(source, exporting::ExportFormat::Txt, file).verified());
}


// The file names of a message's parts as a mail client shows them: each
// part's name and file name with their pieces joined and decoded.
std::string part_file_names(const std::string& message_bytes) {
  // Sets up GMime before any of its parsing calls are made.
  exporting::init_gmime();
  std::string out;
  // Parses the bytes through a memory stream; when no message can be built, the answer is empty.
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message_bytes.data(), message_bytes.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  if (message) {
    GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
    // Walks the parts below the message, reading each part's Content-Type name parameter and, for
    // leaf parts, the file name GMime assembles.
    for (bool more = g_mime_part_iter_is_valid(iter); more; more = g_mime_part_iter_next(iter)) {
      GMimeObject* object = g_mime_part_iter_get_current(iter);
      if (const char* name = g_mime_object_get_content_type_parameter(object, "name")) out += std::string(name) + "\n";
      if (GMIME_IS_PART(object)) {
        if (const char* name = g_mime_part_get_filename(GMIME_PART(object))) out += std::string(name) + "\n";
      }
    }
    // Frees the iterator and drops the references held on the message, parser and stream.
    g_mime_part_iter_free(iter);
    g_object_unref(message);
  }
  g_object_unref(parser);
  g_object_unref(stream);
  // Lower-cased so that the name can be searched for in lower case together with readable_bytes'
  // output.
  return lower(out);
}

// A person's name, or the family name alone, where no reader of the text
// looks but a reader of the file sees it: a document variable, a numbering
// label, a style or font and its references, a custom property, a custom
// XML part, an entry's name and its manifest path, an attachment's name in
// RFC 2231 pieces. With the person confirmed, the export is verified and
// holds no part of the name; what refers to a renamed thing still finds it.
TEST_F(ExportLeaks, NamesOutsideTheTextLeaveNoPartOfTheNameBehind) {
  // The full name is confirmed; most rows carry only the family name, or the family name joined
  // with other words, in places the extracted text never shows.
  const std::string person = "Ottilie Brennecke";
  const std::string said = "Frau Ottilie Brennecke ruft an.";
  // Wraps inner markup in a root element that declares the WordprocessingML namespaces from kW.
  auto part = [](const std::string& root, const std::string& inner) {
    return "<?xml version=\"1.0\"?><" + root + " " + kW + ">" + inner + "</" + root + ">";
  };
  const std::string odt_ns = std::string(kOdtNs) + " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // The name joined by underscores into a path, used at once as an entry name, a manifest path and
  // a link target.
  const std::string attachment = "Anlagen/Vollmacht_Ottilie_Brennecke.txt";
  struct NameRow {
    Row row;
    // Two entries and an attribute each: the value of the first must be the
    // value of the second after the export (a reference and what it names).
    std::vector<std::string> same;
  };
  // Rows with a same list are those where the name stands in an identifier: a style id its
  // paragraph refers to, a font its run names, an entry the link and the manifest point to, and an
  // ODT style its paragraph uses. Renaming only one side would break the reference.
  const std::vector<NameRow> rows = {
      {{"docx: document variable", "a.docx", kDocxMime,
        docx(para(said), {{"word/settings.xml", part("w:settings", "<w:docVars><w:docVar w:name=\"Mandant\" "
                                                                   "w:val=\"Brennecke\"/></w:docVars>")}}),
        "docx", person}, {}},
      {{"docx: numbering label", "a.docx", kDocxMime,
        docx(para(said), {{"word/numbering.xml", part("w:numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\">"
                                                                     "<w:lvlText w:val=\"Brennecke %1.\"/></w:lvl></w:abstractNum>")}}),
        "docx", person}, {}},
      {{"docx: style id and name", "a.docx", kDocxMime,
        docx("<w:p><w:pPr><w:pStyle w:val=\"Brennecke\"/></w:pPr><w:r><w:t>" + said + "</w:t></w:r></w:p>",
             {{"word/styles.xml", part("w:styles", "<w:style w:type=\"paragraph\" w:styleId=\"Brennecke\"><w:name "
                                                   "w:val=\"Brennecke\"/></w:style>")}}),
        "docx", person},
       {"word/document.xml", "w:pStyle", "w:val", "word/styles.xml", "w:style", "w:styleId"}},
      {{"docx: font table", "a.docx", kDocxMime,
        docx("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Brennecke Grotesk\" w:hAnsi=\"Brennecke Grotesk\"/></w:rPr><w:t>" + said +
                 "</w:t></w:r></w:p>",
             {{"word/fontTable.xml", part("w:fonts", "<w:font w:name=\"Brennecke Grotesk\"><w:family w:val=\"swiss\"/></w:font>")}}),
        "docx", person},
       {"word/document.xml", "w:rFonts", "w:ascii", "word/fontTable.xml", "w:font", "w:name"}},
      {{"docx: custom property and custom XML", "a.docx", kDocxMime,
        docx(para(said), {{"docProps/custom.xml", "<?xml version=\"1.0\"?><Properties><property name=\"Mandant\"><lpwstr>"
                                                  "Brennecke</lpwstr></property></Properties>"},
                          {"customXml/item1.xml", "<?xml version=\"1.0\"?><akte><mandant>Brennecke</mandant>"
                                                  "<!-- angelegt: Ottilie Brennecke --></akte>"}}),
        "docx", person}, {}},
      {{"odt: entry name, manifest path and link", "a.odt", kOdtMime,
        testing::zip_of({{"mimetype", kOdtMime},
                         {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + odt_ns +
                                             "><office:body><office:text><text:p>" + said + " <text:a xlink:href=\"" + attachment +
                                             "\">Vollmacht</text:a></text:p></office:text></office:body></office:document-content>"},
                         {attachment, "Vollmacht"},
                         {"META-INF/manifest.xml",
                          "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                          "<manifest:file-entry manifest:full-path=\"/\"/><manifest:file-entry manifest:full-path=\"content.xml\"/>"
                          "<manifest:file-entry manifest:full-path=\"" + attachment + "\"/></manifest:manifest>"}}),
        "odt", person},
       {"content.xml", "text:a", "xlink:href", "META-INF/manifest.xml", "manifest:file-entry[3]", "manifest:full-path"}},
      {{"odt: style name", "a.odt", kOdtMime,
        testing::zip_of({{"mimetype", kOdtMime},
                         {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + odt_ns +
                                             "><office:automatic-styles><style:style style:name=\"Brennecke\" "
                                             "style:family=\"paragraph\"/></office:automatic-styles><office:body><office:text>"
                                             "<text:p text:style-name=\"Brennecke\">" + said +
                                             "</text:p></office:text></office:body></office:document-content>"}}),
        "odt", person},
       {"content.xml", "text:p", "text:style-name", "content.xml", "style:style", "style:name"}},
      {{"eml: a part's name in RFC 2231 pieces", "m.eml", "message/rfc822",
        eml("Subject: Akte\r\n",
            "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + said +
                "\r\n--b\r\nContent-Type: text/plain; charset=utf-8; name*0=\"Notiz Ottilie Bren\"; name*1=\"necke.txt\"\r\n"
                "Content-Disposition: inline; filename*0*=utf-8''Notiz%20Bren; filename*1*=necke.txt\r\n\r\nNotiz\r\n--b--\r\n"),
        "eml", person}, {}},
  };
  for (const NameRow& r : rows) {
    SCOPED_TRACE(r.row.name);
    const std::string file = verified_export(r.row);
    ASSERT_FALSE(file.empty());
    std::string readable = readable_bytes(file, r.row.format);
    // The RFC 2231 row splits the family name across pieces, so the joined and decoded part names
    // are searched as well.
    if (r.row.format == "eml") readable += part_file_names(file);
    EXPECT_EQ(readable.find("brennecke"), std::string::npos) << "the exported file still holds the family name";
    // Rows without a reference pair end here.
    if (r.same.empty()) continue;
    // Reads the attribute on the first element with the given name in one entry; pugixml answers
    // an empty string when the node or the attribute is absent.
    auto value_of = [&](std::size_t i) {
      pugi::xml_document doc;
      doc.load_string(testing::zip_entry(file, r.same[i]).c_str());
      const pugi::xpath_node node = doc.select_node(("//" + r.same[i + 1]).c_str());
      return std::string(node.node().attribute(r.same[i + 2].c_str()).value());
    };
    const std::string reference = value_of(0);
    // A non-empty reference keeps two absent attributes from passing as equal.
    EXPECT_FALSE(reference.empty());
    EXPECT_EQ(reference, value_of(3));
    // For the ODT link row the reference is an entry path held in another part; the entry it names
    // must exist under its new name.
    if (r.row.format == "odt" && r.same[0] == "content.xml" && r.same[3] != "content.xml") {
      EXPECT_FALSE(testing::zip_entry(file, reference).empty()) << reference << " names no entry";
    }
  }
}

// The check reads every byte of every part: a person's name wherever it
// hides in a made file is found, or the part it cannot read is named; an
// ordinary file of the same kind is verified.
TEST(ExportCheck, ReadsEveryPartOfAPackageAndAMessage) {
  using exporting::ExportFormat;
  // Checks files directly: the confirmed person is given as a replacement, and the cases put the
  // family name alone, or pieces of it, where only a full reading of the package or message finds
  // it.
  const std::string person = "Ottilie Brennecke";
  const std::string body = para("Frau [PERSON_1] ruft an.");
  auto part = [](const std::string& root, const std::string& inner) {
    return "<?xml version=\"1.0\"?><" + root + " " + kW + ">" + inner + "</" + root + ">";
  };
  // Adds a second part, given only its headers, after a plain body part, so the second part is
  // named part 1.2 in the surfaces.
  auto mail = [](const std::string& part_headers) {
    return eml("Subject: Akte\r\n", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                                    "Content-Type: text/plain; charset=utf-8\r\n\r\nFrau [PERSON_1] ruft an.\r\n--b\r\n" +
                                        part_headers + "\r\nNotiz\r\n--b--\r\n");
  };
  struct Case {
    std::string name;
    ExportFormat format;
    std::string file;
    std::string unresolved;  // the part named; empty: verified
  };
  const std::string odt_body = "<text:p>Frau [PERSON_1] ruft an.</text:p>";
  // Each ordinary case is the same kind of file without the name and must verify, so the check
  // flags the name and not the kind of part. The zero-width space case hides the name with a
  // character reference inside the family name.
  const std::vector<Case> cases = {
      {"an ordinary document", ExportFormat::Docx, docx(body, {{"word/settings.xml", part("w:settings", "<w:zoom w:percent=\"100\"/>")}}), ""},
      {"a document variable", ExportFormat::Docx,
       docx(body, {{"word/settings.xml", part("w:settings", "<w:docVars><w:docVar w:name=\"Mandant\" w:val=\"Brennecke\"/></w:docVars>")}}),
       "word/settings.xml"},
      {"a numbering label", ExportFormat::Docx,
       docx(body, {{"word/numbering.xml", part("w:numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\">"
                                                              "<w:lvlText w:val=\"Brennecke %1.\"/></w:lvl></w:abstractNum>")}}),
       "word/numbering.xml"},
      {"a style's name", ExportFormat::Docx,
       docx(body, {{"word/styles.xml", part("w:styles", "<w:style w:styleId=\"Brennecke\"><w:name w:val=\"Brennecke\"/></w:style>")}}),
       "word/styles.xml"},
      {"a font's name", ExportFormat::Docx,
       docx(body, {{"word/fontTable.xml", part("w:fonts", "<w:font w:name=\"Brennecke Grotesk\"/>")}}), "word/fontTable.xml"},
      {"a custom property", ExportFormat::Docx,
       docx(body, {{"docProps/custom.xml", "<?xml version=\"1.0\"?><Properties><property name=\"Mandant\"><lpwstr>Brennecke"
                                           "</lpwstr></property></Properties>"}}),
       "docProps/custom.xml"},
      {"a comment in a custom XML part", ExportFormat::Docx,
       docx(body, {{"customXml/item1.xml", "<?xml version=\"1.0\"?><akte><!-- Ottilie Brennecke --></akte>"}}),
       "customXml/item1.xml"},
      {"a zero-width space in the name", ExportFormat::Docx,
       docx(body, {{"customXml/item1.xml", "<?xml version=\"1.0\"?><akte>Bren&#x200B;necke</akte>"}}), "customXml/item1.xml"},
      {"an ordinary package", ExportFormat::Odt, odt(odt_body, {{"layout-cache", std::string("\x05\x00\x01\x00\xff", 5)}}), ""},
      {"an entry's name", ExportFormat::Odt,
       odt(odt_body, {{"Anlagen/Vollmacht_Ottilie_Brennecke.txt", "Vollmacht"}}), "package entry names"},
      {"UTF-16 in a binary entry", ExportFormat::Odt,
       odt(odt_body, {{"layout-cache", std::string("\x05\x00", 2) + exporting::utf8_to_utf16("Brennecke", exporting::Utf16Order::LittleEndian, false) + std::string("\x00\x07", 2)}}),
       "layout-cache"},
      {"an embedded compound file", ExportFormat::Docx,
       docx(body, {{"word/embeddings/oleObject1.bin", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10)}}),
       "word/embeddings/oleObject1.bin"},
      {"an ordinary message", ExportFormat::Eml, mail("Content-Type: text/plain; name=\"notiz.txt\"\r\n"), ""},
      {"a name in RFC 2231 pieces", ExportFormat::Eml,
       mail("Content-Type: text/plain; name*0=\"Notiz Ottilie Bren\"; name*1=\"necke.txt\"\r\n"),
       "message part 1.2 (text/plain) headers"},
      {"a file name encoded in pieces", ExportFormat::Eml,
       mail("Content-Type: text/plain\r\nContent-Disposition: inline; filename*0*=utf-8''Notiz%20Bren; filename*1*=necke.txt\r\n"),
       "message part 1.2 (text/plain) headers"},
      {"a picture in a message", ExportFormat::Eml, mail("Content-Type: image/png\r\n"), "message part 1.2 (image/png)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exporting::ExportSource source;
    source.anonymized_text = "Frau [PERSON_1] ruft an.\n";
    // The span runs from 5 to 22: "Frau " is five characters and the full name seventeen. Typed as
    // a person, the family name alone still counts as the value.
    source.replacements = {{person, "[PERSON_1]", 5, 22, "PERSON"}};
    exporting::ExportedFile file;
    file.bytes = c.file;
    const exporting::ExportQuality quality = exporting::check_export(source, c.format, file);
    // A verified case stops here; otherwise the check must refuse the file and name the expected
    // part among its surfaces.
    if (c.unresolved.empty()) {
      EXPECT_TRUE(quality.verified()) << nlohmann::json(quality.unresolved_surfaces).dump();
      continue;
    }
    EXPECT_FALSE(quality.verified());
    EXPECT_NE(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), c.unresolved),
              quality.unresolved_surfaces.end())
        << nlohmann::json(quality.unresolved_surfaces).dump();
  }
}

}  // namespace
}  // namespace veskor::backend::api
