/*
 * Exports an anonymized two-sheet workbook back to xlsx and checks both the written parts and what
 * extraction reads from them again. case_of builds the workbook, extracts its text, turns chosen
 * occurrences of a surface into sorted replacements, and derives the expected anonymized text.
 * Each test passes that Case to export_document and then to check_export. Replaced cells become
 * inline strings, and formulas are dropped. A shared string stays as long as a kept cell still
 * points at it, and the check reports every part that still holds a replaced value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::anonymized;
using testing::zip_of;
using testing::replacement_of;
using testing::zip_entry;

// Mime type handed to the exporter through ExportSource; the export format itself is chosen
// separately by ExportFormat::Xlsx.
constexpr const char* kXlsxMime = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr const char* kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Index 0 is the header, index 1 the name split over two runs with the second one bold, and index
// 2 the phone header; count is 4 against uniqueCount 3 because A2 and A3 both use index 1.
const std::string kSharedStrings =
    "<?xml version=\"1.0\"?><sst " + std::string(kMain) + " count=\"4\" uniqueCount=\"3\">"
    "<si><t>Name</t></si>"
    "<si><r><t xml:space=\"preserve\">Max </t></r><r><rPr><b/></rPr><t>Mustermann</t></r></si>"
    "<si><t>Telefon</t></si></sst>";

// Two sheets; the name in A2 and A3 is one shared string, B2 a number made
// by a formula, a comment names the person, the second sheet is named after
// another person.
testing::ZipEntries workbook() {
  return {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook " + std::string(kMain) +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           "<sheet name=\"Kunden\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"M\u00fcller\" sheetId=\"2\" r:id=\"rId2\"/>"
           "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>"
       "</Relationships>"},
      {"xl/sharedStrings.xml", kSharedStrings},
      {"xl/worksheets/sheet1.xml",
       "<?xml version=\"1.0\"?><worksheet " + std::string(kMain) + "><sheetData>"
           "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>"
           "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><f>300000000+1234567</f><v>301234567</v></c></row>"
           "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c></row>"
           "</sheetData></worksheet>"},
      {"xl/worksheets/sheet2.xml",
       "<?xml version=\"1.0\"?><worksheet " + std::string(kMain) + "><sheetData>"
           "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Akte</t></is></c></row></sheetData></worksheet>"},
      {"xl/comments1.xml", "<?xml version=\"1.0\"?><comments " + std::string(kMain) +
                               "><commentList><comment ref=\"A2\"><text><r><t>Max Mustermann anrufen</t></r></text>"
                               "</comment></commentList></comments>"},
  };
}

// Everything an export needs about one upload: the original bytes, the extracted text, the
// replacements as offsets into that text, and the text with them applied.
struct Case {
  std::string bytes;
  std::string text;
  std::vector<Replacement> replacements;
  std::string anonymized_text;

  ExportSource source() const {
    return {bytes, "kunden.xlsx", kXlsxMime, text, anonymized_text, replacements};
  }
};

// Each finding is (surface, placeholder, nth), where nth counts occurrences from zero, so 2 is the
// third copy of the name. The replacements are sorted by start because findings may be listed in
// any order.
Case case_of(const std::vector<std::tuple<std::string, std::string, int>>& findings) {
  Case c;
  c.bytes = zip_of(workbook());
  const auto read = extraction::extract(c.bytes, "kunden.xlsx", "");
  EXPECT_TRUE(read.ok());
  c.text = read.document().text;
  for (const auto& [surface, placeholder, nth] : findings) c.replacements.push_back(replacement_of(c.text, surface, placeholder, nth));
  std::sort(c.replacements.begin(), c.replacements.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  c.anonymized_text = anonymized(c.text, c.replacements);
  return c;
}

// Returns an empty string when extraction fails, so the equality check that follows fails instead
// of reading a failed result.
std::string reread(const std::string& bytes) {
  const auto read = extraction::extract(bytes, "out.xlsx", "");
  EXPECT_TRUE(read.ok());
  return read.ok() ? read.document().text : std::string();
}

TEST(SheetExport, ReplacedCellsBecomeInlineStringsAndTheRejectedOneStays) {
  // Extracted layout: a sheet name line, then rows with tab-separated cells, then a blank line
  // after each sheet, and the comment text last. B2 reads as its cached value, not as the formula.
  ASSERT_EQ(case_of({}).text,
            "Kunden\nName\tTelefon\nMax Mustermann\t301234567\nMax Mustermann\n\nM\u00fcller\nAkte\n\n"
            "Max Mustermann anrufen\n");
  // A3 holds the same shared string as A2, but was rejected in the review;
  // the comment's copy is the third.
  const Case c = case_of({{"Max Mustermann", "[PERSON_1]", 0}, {"Max Mustermann", "[PERSON_1]", 2},
                          {"301234567", "[PHONE_1]", 0}});
  const ExportedFile file = export_document(c.source(), ExportFormat::Xlsx);
  EXPECT_EQ(reread(file.bytes), c.anonymized_text);

  const std::string sheet = zip_entry(file.bytes, "xl/worksheets/sheet1.xml");
  // The formula would give the phone number back on recalculation, so its element must be gone,
  // not only the cached value.
  EXPECT_EQ(sheet.find("<f>"), std::string::npos) << "a formula would bring the number back";
  EXPECT_NE(sheet.find("<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[PERSON_1]</t></is></c>"), std::string::npos);
  // The rejected A3 keeps its shared-string reference byte for byte.
  EXPECT_NE(sheet.find("<c r=\"A3\" t=\"s\"><v>1</v></c>"), std::string::npos);
  // Index 1 is still referenced by A3, so the shared string table is written back unchanged.
  EXPECT_EQ(zip_entry(file.bytes, "xl/sharedStrings.xml"), kSharedStrings) << "still used by A3";
  EXPECT_EQ(zip_entry(file.bytes, "xl/comments1.xml").find("Mustermann"), std::string::npos);
  // The kept A3 is a copy of a replaced value: the workbook is not verified.
  const ExportQuality quality = check_export(c.source(), ExportFormat::Xlsx, file);
  EXPECT_EQ(quality.status, kQualityUnverified);
  // The name survives through the kept A3, so both the re-extracted text and the shared string
  // table are listed; the comment part is absent because its copy was replaced.
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"document text", "xl/sharedStrings.xml"}));
}

// With every occurrence replaced, no cell refers to index 1 any more, so its text is removed from
// the table and the check can verify the file.
TEST(SheetExport, SharedStringsNoCellUsesAreEmptied) {
  const Case c = case_of({{"Max Mustermann", "[PERSON_1]", 0}, {"Max Mustermann", "[PERSON_1]", 1},
                          {"Max Mustermann", "[PERSON_1]", 2}});
  const ExportedFile file = export_document(c.source(), ExportFormat::Xlsx);
  EXPECT_EQ(reread(file.bytes), c.anonymized_text);
  EXPECT_EQ(zip_entry(file.bytes, "xl/sharedStrings.xml").find("Mustermann"), std::string::npos);
  EXPECT_EQ(check_export(c.source(), ExportFormat::Xlsx, file).status, kQualityVerified);
}

// The sheet named after a person is renamed by the replacement, but brackets are dropped because a
// sheet name may not hold them, so "[PERSON_2]" is written as "PERSON_2".
TEST(SheetExport, SheetNamesKeepOnlyCharactersASheetNameMayHold) {
  const Case c = case_of({{"M\u00fcller", "[PERSON_2]", 0}});
  const ExportedFile file = export_document(c.source(), ExportFormat::Xlsx);
  std::string expected = c.anonymized_text;
  // 10 is the length of "[PERSON_2]", so the expected text swaps that one occurrence for its
  // bracketless form.
  expected.replace(expected.find("[PERSON_2]"), 10, "PERSON_2");
  EXPECT_EQ(reread(file.bytes), expected);
  EXPECT_EQ(check_export(c.source(), ExportFormat::Xlsx, file).status, kQualityVerified);
}

TEST(SheetExport, AnUnchangedWorkbookIsReportedWithItsParts) {
  const Case c = case_of({{"Max Mustermann", "[PERSON_1]", 0}, {"Max Mustermann", "[PERSON_1]", 1},
                          {"Max Mustermann", "[PERSON_1]", 2}});
  ExportedFile unchanged;
  unchanged.bytes = c.bytes;
  // Checking the untouched original reports every part that still carries the name: the text, the
  // shared strings and the comments.
  const ExportQuality quality = check_export(c.source(), ExportFormat::Xlsx, unchanged);
  EXPECT_EQ(quality.status, kQualityUnverified);
  EXPECT_EQ(quality.unresolved_surfaces,
            (std::vector<std::string>{"document text", "xl/sharedStrings.xml", "xl/comments1.xml"}));
}

}  // namespace
}  // namespace veskor::backend::exporting
