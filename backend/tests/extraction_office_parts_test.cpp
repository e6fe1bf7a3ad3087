// Office readers beyond the body: headers, footers, notes, comments, text
// boxes and metadata; password-protected packages; workbooks with a
// namespace prefix and date cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extraction/extract.hpp"
#include "support/zip_fixtures.hpp"

namespace veskor::backend::extraction {
namespace {

using testing::zip_of;

// Namespace declaration spliced into each WordprocessingML root element built below.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// Declarations for every ODF prefix the fixtures use, dc and meta included, so one string serves
// the content, styles and meta parts.
const std::string kOdfNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// Returns the text. On failure it records the error code and detail as a test failure and returns
// an empty string, so callers compare strings either way.
std::string text_of(const std::string& bytes, const char* name) {
  const ExtractionResult result = extract(bytes, name, "");
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().code + ": " + result.error().detail);
  return result.ok() ? result.document().text : std::string();
}

// Core properties shared by the docx and xlsx tests; the expected texts show title, creator and
// last-modified-by read and the revision number left out.
std::string core_properties() {
  return "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Akte Meier</dc:title><dc:creator>Erika Muster</dc:creator>"
         "<cp:lastModifiedBy>Hans Roth</cp:lastModifiedBy><cp:revision>3</cp:revision></cp:coreProperties>";
}

TEST(ExtractionOfficeParts, DocxHeadersFootersNotesCommentsAndMetadataFollowTheBody) {
  // Builds a part holding one paragraph under the given root element name.
  const auto part = [](const char* root, const char* text) {
    return "<w:" + std::string(root) + " " + kW + "><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:" + root + ">";
  };
  const std::string docx = zip_of({
      {"word/document.xml", "<w:document " + kW + "><w:body><w:p><w:r><w:t>Brief</w:t></w:r></w:p></w:body></w:document>"},
      {"word/footer1.xml", part("ftr", "Fuss")},
      {"word/header10.xml", part("hdr", "Kopf zehn")},
      {"word/header2.xml", part("hdr", "Kopf zwei")},
      {"word/footnotes.xml", "<w:footnotes " + kW + "><w:footnote w:id=\"1\"><w:p><w:r><w:t>Fussnote</w:t></w:r></w:p></w:footnote></w:footnotes>"},
      {"word/endnotes.xml", part("endnotes", "Endnote")},
      {"word/comments.xml", "<w:comments " + kW + "><w:comment w:author=\"Erika\"><w:p><w:r><w:t>Bitte pruefen</w:t></w:r></w:p></w:comment></w:comments>"},
      {"word/styles.xml", part("styles", "not text")},
      {"docProps/core.xml", core_properties()},
      {"docProps/app.xml", "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                           "<Company>Kanzlei Roth</Company><Pages>1</Pages></Properties>"},
  });
  // Headers come in numeric order, header2 before header10 even though header10 sorts first as
  // text. Then come the footer, footnotes, endnotes and comments, each set off by a blank line;
  // styles.xml contributes nothing. Metadata lines close the text: the core fields first, then the
  // company from app.xml, with the page count left out.
  EXPECT_EQ(text_of(docx, "a.docx"),
            "Brief\n\nKopf zwei\n\nKopf zehn\n\nFuss\n\nFussnote\n\nEndnote\n\nBitte pruefen\n\n"
            "Akte Meier\nErika Muster\nHans Roth\nKanzlei Roth\n");
}

TEST(ExtractionOfficeParts, OdtHeadersCommentsAndMetadataFollowTheBody) {
  const std::string odt = zip_of({
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"content.xml", "<office:document-content " + kOdfNs + "><office:body><office:text>"
                      "<text:p>Brief<office:annotation><dc:creator>Erika</dc:creator><dc:date>2020</dc:date>"
                      "<text:p>Notiz</text:p></office:annotation> an Meier</text:p>"
                      "</office:text></office:body></office:document-content>"},
      {"styles.xml", "<office:document-styles " + kOdfNs + "><office:styles><style:style style:name=\"Standard\"/></office:styles>"
                     "<office:master-styles><style:master-page style:name=\"Standard\"><style:header><text:p>Kopf</text:p></style:header>"
                     "<style:footer><text:p>Fuss</text:p></style:footer></style:master-page></office:master-styles></office:document-styles>"},
      {"meta.xml", "<office:document-meta " + kOdfNs + "><office:meta><meta:initial-creator>Erika Muster</meta:initial-creator>"
                   "<dc:title>Akte</dc:title><meta:editing-cycles>2</meta:editing-cycles></office:meta></office:document-meta>"},
      {"Configurations2/accelerator/current.xml", ""},
  });
  // The annotation is lifted out of its paragraph, so the body reads as one sentence. Its text
  // comes after the header and footer from styles.xml, which share one block, and its author and
  // date are dropped. From meta.xml the initial creator and title are kept and the editing cycles
  // dropped; the empty configuration part adds nothing.
  EXPECT_EQ(text_of(odt, "a.odt"), "Brief an Meier\n\nKopf\nFuss\n\nNotiz\n\nErika Muster\nAkte\n");
}

TEST(ExtractionOfficeParts, PasswordProtectedPackagesSaySo) {
  // An encrypted OOXML file is a compound file with these streams.
  std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The signature and the zero fill make a 512-byte header; each stream name follows with a NUL
  // after every character.
  compound += std::string(504, '\0');
  for (const char* stream : {"EncryptionInfo", "EncryptedPackage"}) {
    for (const char* c = stream; *c; ++c) compound += std::string(1, *c) + '\0';
  }
  // An ODF package whose manifest gives content.xml encryption data, while the content bytes
  // themselves are not XML.
  const std::string encrypted_odt = zip_of({
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"content.xml", "\x8f\x12 encrypted bytes"},
      {"META-INF/manifest.xml",
       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
       "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data manifest:checksum=\"x\"/>"
       "</manifest:file-entry></manifest:manifest>"},
  });
  // A compound-file signature followed by an 8-bit stream name, given an explicit length of 21
  // because the signature contains a NUL. It must fail as unreadable, not as password-protected.
  const std::string legacy("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 WordDocument", 21);
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"a.docx", compound, kPasswordProtected},
      {"a.xlsx", compound, kPasswordProtected},
      {"a.odt", encrypted_odt, kPasswordProtected},
      {"a.docx", legacy, kExtractionFailed},  // an old binary file under a new name
  };
  for (const auto& [name, bytes, code] : cases) {
    const ExtractionResult result = extract(bytes, name, "");
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.error().code, code) << name;
  }
}

// Builds a one-sheet workbook whose elements all carry prefix, which must be empty or end in ':'.
// The colon is cut off for the xmlns declaration, and an empty prefix gives a default namespace.
// Shared string 0 is the fixed text in sharedStrings.xml, and workbook_pr goes just before the
// sheets list.
std::string workbook_of(const std::string& prefix, const std::string& sheet_data, const std::string& styles,
                        const std::string& workbook_pr = "") {
  const std::string ns = prefix.empty() ? "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                                        : "xmlns:" + prefix.substr(0, prefix.size() - 1) +
                                              "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string& p = prefix;
  return zip_of({
      {"xl/workbook.xml", "<" + p + "workbook " + ns + " xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                              workbook_pr + "<" + p + "sheets><" + p + "sheet name=\"Daten\" sheetId=\"1\" rel:id=\"rId1\"/></" + p +
                              "sheets></" + p + "workbook>"},
      {"xl/_rels/workbook.xml.rels", "<pr:Relationships xmlns:pr=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                     "<pr:Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></pr:Relationships>"},
      {"xl/worksheets/sheet1.xml", "<" + p + "worksheet " + ns + "><" + p + "sheetData>" + sheet_data + "</" + p +
                                       "sheetData></" + p + "worksheet>"},
      {"xl/sharedStrings.xml", "<" + p + "sst " + ns + "><" + p + "si><" + p + "t>Meier</" + p + "t></" + p + "si></" + p + "sst>"},
      {"xl/styles.xml", "<" + p + "styleSheet " + ns + ">" + styles + "</" + p + "styleSheet>"},
  });
}

TEST(ExtractionOfficeParts, WorkbooksReadByNamespaceNotPrefix) {
  for (const std::string prefix : {"", "x:", "main:"}) {
    const std::string& p = prefix;
    // A1 is shared string 0 and B1 is an inline string. The expected text is the sheet name line,
    // then the row's cells joined by a tab.
    const std::string cells = "<" + p + "row r=\"1\"><" + p + "c r=\"A1\" t=\"s\"><" + p + "v>0</" + p + "v></" + p + "c><" + p +
                              "c r=\"B1\" t=\"inlineStr\"><" + p + "is><" + p + "t>Bonn</" + p + "t></" + p + "is></" + p +
                              "c></" + p + "row>";
    EXPECT_EQ(text_of(workbook_of(prefix, cells, ""), "a.xlsx"), "Daten\nMeier\tBonn\n") << prefix;
  }
}

TEST(ExtractionOfficeParts, DateCellsReadAsDatesByTheirNumberFormat) {
  // A cell's s attribute indexes cellXfs, which picks its number format: s=1 is custom 164, 2
  // built-in 14, 3 built-in 22, 4 custom 165, 5 custom 166 and 6 built-in 21.
  const std::string styles =
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd\\-mmm\\-yyyy\"/><numFmt numFmtId=\"165\" formatCode=\"&quot;Day &quot;0\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.00\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"21\"/></cellXfs>";
  const std::string cells =
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>14699</v></c><c r=\"B1\" s=\"2\"><v>45000</v></c>"
      "<c r=\"C1\" s=\"3\"><v>40801.640277777777</v></c><c r=\"D1\" s=\"4\"><v>7</v></c>"
      "<c r=\"E1\" s=\"5\"><v>1.5</v></c><c r=\"F1\" s=\"6\"><v>0.75</v></c><c r=\"G1\"><v>14699</v></c>"
      "<c r=\"H1\" s=\"2\"><v>59</v></c><c r=\"I1\" s=\"2\"><v>61</v></c></row>";
  // 40801.640277… under format 22 gives 15:22:00 for its time, since 0.640277 of a day is 15.3667
  // hours; 0.75 under format 21 gives 18:00:00. Format 165's letters sit in a quoted literal and
  // format 166's in a colour tag, so 7 and 1.5 stay numbers, as does the unstyled 14699. Serial 60
  // in the 1900 system is a day that does not exist, so 59 and 61 fall on consecutive real days,
  // the last of February and the first of March.
  EXPECT_EQ(text_of(workbook_of("", cells, styles), "a.xlsx"),
            "Daten\n1940-03-29\t2023-03-15\t2011-09-15 15:22:00\t7\t1.5\t18:00:00\t14699\t1900-02-28\t1900-03-01\n");
  // With date1904 the serials count from the start of 1904, so 0 and 1 are its first two days.
  EXPECT_EQ(text_of(workbook_of("", "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>1</v></c></row>",
                                styles, "<workbookPr date1904=\"1\"/>"),
                    "a.xlsx"),
            "Daten\n1904-01-01\t1904-01-02\n");
}

TEST(ExtractionOfficeParts, WorkbookCommentsHeadersTextBoxesAndMetadataFollowTheCells) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // The relationships part has no namespace at all and is still followed to the sheet.
  const std::string xlsx = zip_of({
      {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Zelle</t></is></c></row>"
                                   "</sheetData><headerFooter><oddHeader>&amp;LKopf Meier</oddHeader><oddFooter>Seite &amp;P</oddFooter>"
                                   "</headerFooter></worksheet>"},
      {"xl/comments1.xml", "<comments " + ns + "><authors><author>Erika</author></authors><commentList><comment ref=\"A1\" authorId=\"0\">"
                           "<text><r><t>Erika:</t></r><r><t xml:space=\"preserve\"> Meier fragen</t></r></text></comment></commentList></comments>"},
      {"xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                                   "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:sp><xdr:txBody>"
                                   "<a:p><a:r><a:t>Textfeld</a:t></a:r></a:p></xdr:txBody></xdr:sp></xdr:wsDr>"},
      {"docProps/core.xml", core_properties()},
  });
  // Cells come first, then the header and footer with their &L and &P codes left as written. Next
  // come the comment's two runs, joined with the preserved leading space, then the drawing's text
  // box, then the core metadata, each block set off by a blank line. The authors list adds no line
  // of its own.
  EXPECT_EQ(text_of(xlsx, "a.xlsx"),
            "S\nZelle\n\n&LKopf Meier\nSeite &P\n\nErika: Meier fragen\n\nTextfeld\n\nAkte Meier\nErika Muster\nHans Roth\n");
}

}  // namespace
}  // namespace veskor::backend::extraction
