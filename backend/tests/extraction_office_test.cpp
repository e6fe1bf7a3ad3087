/*
 * Tests the office-package readers of extract by building DOCX, ODT and XLSX archives in memory
 * with zip_of and checking the text, MIME type, method name, warnings and error codes that come
 * back. Each builder writes only the parts its format needs. DOCX gets a main document part. ODT
 * gets content.xml and a mimetype entry. XLSX gets a workbook, its relationships, numbered sheets
 * and a shared string table, linked by rId values. Limit tests pass an ExtractionLimits with small
 * caps to reach the truncation and refusal paths. The damaged-package test also feeds prefixes of
 * valid packages, taken every 37 bytes, and expects each one to fail with kExtractionFailed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "extraction/extract.hpp"
#include "support/zip_fixtures.hpp"

namespace veskor::backend::extraction {
namespace {

using Entries = testing::ZipEntries;
using testing::zip_of;

// Binds the w namespace and wraps body in the document and body elements, so callers pass only
// paragraphs and tables.
std::string docx_body(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:body>" + body + "</w:body></w:document>";
}

// The content types entry is a bare placeholder. Only the word/document.xml entry carries text.
std::string make_docx(const std::string& body) {
  return zip_of({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", docx_body(body)}});
}

// Binds the office, text and table namespaces so text_body can hold paragraphs and tables
// unprefixed. The mimetype entry carries the ODF text type, which ParagraphsSpacesAndTables
// expects back as mime_type even though it passes no type to extract.
std::string make_odt(const std::string& text_body) {
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
      "<office:body><office:text>" + text_body + "</office:text></office:body></office:document-content>";
  return zip_of({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
}

// Sheet i (zero-based) gets sheetId i+1, relationship id rId<i+1> and the part
// xl/worksheets/sheet<i+1>.xml, so three sheets give rId1 to rId3. The reader must map each sheet
// name through the relationships to its part. Sheet strings go raw into sheetData and shared goes
// raw into sst. The shared strings part is written even when shared is empty.
std::string make_xlsx(const std::vector<std::pair<std::string, std::string>>& sheets, const std::string& shared) {
  Entries entries;
  std::string workbook = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
  std::string rels = "<Relationships>";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
    entries.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                         "<worksheet><sheetData>" + sheets[i].second + "</sheetData></worksheet>");
  }
  // The workbook and relationships go into the archive after the sheet parts, so entry order in
  // the archive differs from the order the reader has to follow.
  entries.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
  entries.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  entries.emplace_back("xl/sharedStrings.xml", "<sst>" + shared + "</sst>");
  return zip_of(entries);
}

// This type is both passed in and expected back unchanged as mime_type.
const char* const kDocxMime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// Runs within a paragraph join without a separator, even across a bold run. Each paragraph ends in
// a newline, w:tab gives a tab and w:br a newline. Text inside w:del is dropped. In a table, cells
// of a row are joined by a tab, and two paragraphs inside one cell are joined by a space, giving
// "Anna Berg" in the second row.
TEST(ExtractionDocx, ParagraphsRunsTabsAndTables) {
  const std::string docx = make_docx(
      "<w:p><w:r><w:t>Sehr geehrter </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Herr Müller</w:t></w:r>"
      "<w:r><w:t xml:space=\"preserve\">,</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Datum</w:t><w:tab/><w:t>1. März</w:t><w:br/><w:t>Zeile</w:t></w:r></w:p>"
      "<w:p><w:del><w:r><w:delText>gelöscht</w:delText></w:r></w:del><w:r><w:t>bleibt</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Name</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>IBAN</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:tr><w:tc><w:p><w:r><w:t>Anna</w:t></w:r></w:p><w:p><w:r><w:t>Berg</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>DE02 1203</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>Ende</w:t></w:r></w:p>");
  const ExtractionResult result = extract(docx, "brief.docx", kDocxMime);
  ASSERT_TRUE(result.ok()) << result.error().detail;
  EXPECT_EQ(result.document().text,
            "Sehr geehrter Herr Müller,\nDatum\t1. März\nZeile\nbleibt\nName\tIBAN\nAnna Berg\tDE02 1203\nEnde\n");
  EXPECT_EQ(result.document().mime_type, kDocxMime);
  EXPECT_EQ(result.document().extraction_method, "docx");
}

// Entities declared in a DOCTYPE must add nothing to the text, neither the external file nor the
// internal entity's twenty letters.
TEST(ExtractionDocx, EntitiesOfADoctypeAreNeverExpanded) {
  const std::string xml =
      "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">"
      "<!ENTITY big \"AAAAAAAAAAAAAAAAAAAA\">]>"
      "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>x&xxe;&big;y</w:t></w:r></w:p></w:body></w:document>";
  const ExtractionResult result = extract(zip_of({{"word/document.xml", xml}}), "a.docx", "");
  // Either outcome passes: text read without the entities, or a refusal.
  if (result.ok()) {
    EXPECT_EQ(result.document().text.find("root:"), std::string::npos);
    EXPECT_EQ(result.document().text.find("AAAA"), std::string::npos);
  } else {
    // A refusal must still use the generic code, not a separate one.
    EXPECT_EQ(result.error().code, kExtractionFailed);
  }
}

// Headings and paragraphs each end in a newline. text:s with text:c="2" gives two spaces. Spans
// add nothing of their own, but the literal space between them stays. text:tab and text:line-break
// give a tab and a newline, and table cells join with a tab.
TEST(ExtractionOdt, ParagraphsSpacesAndTables) {
  const std::string odt = make_odt(
      "<text:h>Betreff</text:h>"
      "<text:p>Frau<text:s text:c=\"2\"/><text:span>Schmidt</text:span> <text:span>wohnt</text:span>"
      "<text:tab/>hier<text:line-break/>neu</text:p>"
      "<table:table><table:table-row><table:table-cell><text:p>A1</text:p></table:table-cell>"
      "<table:table-cell><text:p>B1</text:p></table:table-cell></table:table-row></table:table>"
      "<text:p>Gruß<office:annotation><text:p>Kommentar</text:p></office:annotation></text:p>");
  const ExtractionResult result = extract(odt, "brief.odt", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  // The comment follows the body.
  EXPECT_EQ(result.document().text, "Betreff\nFrau  Schmidt wohnt\thier\nneu\nA1\tB1\nGruß\n\nKommentar\n");
  EXPECT_EQ(result.document().mime_type, "application/vnd.oasis.opendocument.text");
  EXPECT_EQ(result.document().extraction_method, "odt");
}

// Each sheet starts with its name on a line of its own, and sheets are separated by an empty line.
// Cells are placed by the column letter in r, so gaps become empty tab fields: A2 and C2 give
// "Jörg\t\t42.5", and row 4 starting at B4 gives a leading tab. t="s" looks up the shared string
// by index. Rich-text runs are joined and the phonetic rPh is skipped. A tab inside the inline
// string becomes a space, boolean 1 becomes TRUE, the empty row 3 adds no line, and the empty
// sheet gives only its name.
TEST(ExtractionXlsx, SharedInlineAndNumericCellsInColumnOrder) {
  const std::string xlsx = make_xlsx(
      {{"Kunden",
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"C2\"><v>42.5</v></c></row>"
        "<row r=\"3\"/>"
        "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t>inline\ttext</t></is></c><c r=\"C4\" t=\"b\"><v>1</v></c></row>"},
       {"Leer", ""},
       {"Zwei", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>"}},
      "<si><t>Name</t></si><si><t>Ort</t></si><si><r><t>Jö</t></r><r><t>rg</t></r><rPh><t>phon</t></rPh></si>"
      "<si><t>Ende</t></si>");
  const ExtractionResult result = extract(xlsx, "liste.xlsx", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  EXPECT_EQ(result.document().text, "Kunden\nName\tOrt\nJörg\t\t42.5\n\tinline text\tTRUE\n\nLeer\n\nZwei\nEnde\n");
  EXPECT_EQ(result.document().extraction_method, "xlsx");
  EXPECT_TRUE(result.document().warnings.empty());
}

// These rows and cells have no r attributes, so cells are taken in document order. With a cap of
// 3, the first three of the five one-cell rows are kept. Extraction still succeeds and carries
// exactly one SPREADSHEET_TRUNCATED warning.
TEST(ExtractionXlsx, CellsBeyondTheLimitAreLeftOutWithAWarning) {
  std::string rows;
  for (int r = 1; r <= 5; ++r) rows += "<row><c><v>" + std::to_string(r) + "</v></c></row>";
  ExtractionLimits limits;
  limits.max_spreadsheet_cells = 3;
  const ExtractionResult result = extract(make_xlsx({{"S", rows}}, ""), "a.xlsx", "", limits);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.document().text, "S\n1\n2\n3\n");
  ASSERT_EQ(result.document().warnings.size(), 1u);
  EXPECT_EQ(result.document().warnings[0].code, "SPREADSHEET_TRUNCATED");
}

// Both packages must be refused with kDocumentTooLarge. The first has a single entry that inflates
// past the 1 MiB cap while the archive itself stays under 64 KiB. The second has 12 entries
// against a cap of 10.
TEST(ExtractionArchives, OversizedArchivesAreRefusedBeforeTheyAreUnpacked) {
  ExtractionLimits limits;
  limits.max_uncompressed_bytes = 1 << 20;
  limits.max_archive_entries = 10;
  // Two MiB of one repeated letter pack into a few kilobytes.
  const std::string bomb = make_docx("<w:p><w:r><w:t>" + std::string(2 << 20, 'a') + "</w:t></w:r></w:p>");
  // Keeps the first case about the inflated size: the archive bytes themselves are far below any
  // input cap.
  ASSERT_LT(bomb.size(), 64u * 1024);
  Entries many;
  // Eleven filler entries plus the main part make 12, and because the main part is present, the
  // entry count is the only reason left to refuse.
  for (int i = 0; i < 11; ++i) many.emplace_back("f" + std::to_string(i), "x");
  many.emplace_back("word/document.xml", docx_body("<w:p/>"));

  for (const auto& [label, bytes] : std::vector<std::pair<const char*, std::string>>{
           {"inflates beyond the cap", bomb}, {"too many entries", zip_of(many)}}) {
    const ExtractionResult result = extract(bytes, "a.docx", "", limits);
    ASSERT_FALSE(result.ok()) << label;
    EXPECT_EQ(result.error().code, kDocumentTooLarge) << label;
  }
}

// Output far larger than its input must stop at max_text_chars with kDocumentTextTooLong. Ten rows
// of 16383 tabs each come to over 160000 characters. A hundred runs of 1000 spaces come to 100000
// characters. Both are against a cap of 10000.
TEST(ExtractionArchives, TextThatMultipliesItsInputStopsAtTheTextLimit) {
  ExtractionLimits limits;
  limits.max_text_chars = 10000;
  std::string far_cells;  // each row: one cell in the last column, 16383 tabs before it
  for (int r = 0; r < 10; ++r) far_cells += "<row><c r=\"XFD1\"><v>1</v></c></row>";
  std::string spaces;  // each element: a thousand spaces
  for (int i = 0; i < 100; ++i) spaces += "<text:s text:c=\"1000\"/>";
  for (const auto& [filename, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a.xlsx", make_xlsx({{"S", far_cells}}, "")}, {"a.odt", make_odt("<text:p>" + spaces + "</text:p>")}}) {
    const ExtractionResult result = extract(bytes, filename, "", limits);
    ASSERT_FALSE(result.ok()) << filename;
    EXPECT_EQ(result.error().code, kDocumentTextTooLong) << filename;
  }
}

// An archive built by zip_of with a password argument must be reported as kPasswordProtected
// rather than as a generic failure.
TEST(ExtractionArchives, EncryptedEntriesArePasswordProtected) {
  const std::string docx = zip_of({{"word/document.xml", docx_body("<w:p><w:r><w:t>x</w:t></w:r></w:p>")}}, "geheim");
  const ExtractionResult result = extract(docx, "a.docx", "");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, kPasswordProtected);
}

TEST(ExtractionArchives, DamagedPackagesAnswerExtractionFailed) {
  const std::string docx = make_docx("<w:p><w:r><w:t>Hallo</w:t></w:r></w:p>");
  const std::string odt = make_odt("<text:p>Hallo</text:p>");
  const std::string xlsx = make_xlsx({{"S", "<row><c t=\"s\"><v>0</v></c></row>"}}, "<si><t>x</t></si>");
  // Each tuple is label, filename and bytes. The filename picks the reader even when the bytes are
  // not that format.
  std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"garbage", "a.docx", "PK\x03\x04 this is no archive"},
      {"plain text named docx", "a.docx", "Hallo Welt"},
      {"docx without its main part", "a.docx", zip_of({{"other.xml", "<x/>"}})},
      {"malformed XML", "a.docx", zip_of({{"word/document.xml", "<w:document><w:body><w:p>"}})},
      {"odt without body", "a.odt", zip_of({{"content.xml", "<office:document-content/>"}})},
      {"xlsx with a string index out of range", "a.xlsx",
       make_xlsx({{"S", "<row><c t=\"s\"><v>7</v></c></row>"}}, "<si><t>x</t></si>")},
      {"xlsx sheet missing", "a.xlsx",
       zip_of({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId9\"/></sheets></workbook>"},
                 {"xl/_rels/workbook.xml.rels", "<Relationships/>"}})},
  };
  for (const auto& [name, source] : std::vector<std::pair<std::string, std::string>>{
           {"a.docx", docx}, {"a.odt", odt}, {"a.xlsx", xlsx}}) {
    // Cuts run 0, 37, 74 and so on below the full size. Cut 0 is the empty input, and every prefix
    // must be refused with kExtractionFailed.
    for (std::size_t cut = 0; cut < source.size(); cut += 37) {
      cases.emplace_back("truncated at " + std::to_string(cut), name, source.substr(0, cut));
    }
  }
  for (const auto& [label, filename, bytes] : cases) {
    const ExtractionResult result = extract(bytes, filename, "");
    ASSERT_FALSE(result.ok()) << label << " " << filename;
    EXPECT_EQ(result.error().code, kExtractionFailed) << label << " " << filename;
  }
}

}  // namespace
}  // namespace veskor::backend::extraction
