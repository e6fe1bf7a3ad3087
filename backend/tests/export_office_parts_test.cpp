// Office exports beyond the body: a finding in a header, note, comment or the
// metadata is replaced there and author fields are emptied; style names equal
// to a finding stay; ODT packages with empty and stored entries and
// workbooks with a namespace prefix or printer settings export and verify.

#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::zip_entry;
using testing::zip_of;

// Declares the w: prefix on every part root built below, so each part's prefixed elements are
// bound as XML namespaces require.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// One declaration string shared by content, styles and meta: it binds office, text, style and
// meta, plus dc for the creator elements, so any ODT part can use any of them.
const std::string kOdfNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// A document read, every occurrence of each surface replaced, and exported.
struct Exported {
  // The input package as given; the ODT test lists its entries to compare them with the output's.
  std::string bytes;
  // Text extracted from bytes; every replacement's offsets refer to this string.
  std::string text;
  // The extracted text with each replacement applied in order of start.
  std::string anonymized_text;
  // One per occurrence of each finding, sorted by start.
  std::vector<Replacement> replacements;
  // What export_document wrote; its bytes are the package the tests open.
  ExportedFile file;
  // Verdict of check_export on file, judged against the same source the export used.
  ExportQuality quality;
  // Text extracted from the exported bytes; stays empty when that extraction fails.
  std::string reread;
};

// Runs the whole path for one package: extract, turn every occurrence of each finding into a
// replacement, anonymize, export, check, and extract again. When the first extraction fails it
// records the failure and returns with only bytes set, so the later expectations fail on empty
// fields instead of crashing.
Exported export_all(const std::string& bytes, const char* name, ExportFormat format,
                    const std::vector<std::pair<std::string, std::string>>& findings) {
  Exported e;
  e.bytes = bytes;
  const auto read = extraction::extract(e.bytes, name, "");
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().detail);
  if (!read.ok()) return e;
  e.text = read.document().text;
  // Findings are handled one after another, so replacements arrive grouped by finding, not by
  // position in the text.
  for (const auto& [surface, placeholder] : findings) {
    // Each pass finds the nth occurrence afresh: it takes the first hit and steps nth more times
    // from one past the last. With a surface found three times, passes 0, 1 and 2 add a
    // replacement and pass 3 reaches npos and ends the loop. Stepping by one rather than by the
    // surface's length lets overlapping occurrences count too.
    for (int nth = 0;; ++nth) {
      std::size_t at = e.text.find(surface);
      for (int i = 0; i < nth && at != std::string::npos; ++i) at = e.text.find(surface, at + 1);
      if (at == std::string::npos) break;
      // replacement_of is handed the same nth, so it addresses the occurrence this pass located.
      e.replacements.push_back(testing::replacement_of(e.text, surface, placeholder, nth));
    }
  }
  // Puts the grouped replacements into text order before they go to anonymized and into the source
  // the exporter gets.
  std::sort(e.replacements.begin(), e.replacements.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  e.anonymized_text = testing::anonymized(e.text, e.replacements);
  // The mime type comes from the extraction, not from the file name; export and check receive this
  // same source.
  ExportSource source{e.bytes, name, read.document().mime_type, e.text, e.anonymized_text, e.replacements};
  e.file = export_document(source, format);
  e.quality = check_export(source, format, e.file);
  // The exported bytes are read with the input's file name, so the re-read text can be set against
  // the first.
  const auto again = extraction::extract(e.file.bytes, name, "");
  EXPECT_TRUE(again.ok());
  // On failure reread stays empty; the EXPECT above is what records that the written package could
  // not be read.
  if (again.ok()) e.reread = again.document().text;
  return e;
}

// A minimal DOCX with the finding in body, header, footnote, comment and title, plus author names
// in the comment and the core properties. The body paragraph uses the style whose id and name
// equal its first word, so the style test can rename both with one finding.
std::string docx_with_parts() {
  // Wraps inner markup in a w: root that declares its namespace; for example part("hdr", x) gives
  // a w:hdr element with kW and x inside.
  const auto part = [](const char* root, const std::string& inner) {
    return "<w:" + std::string(root) + " " + kW + ">" + inner + "</w:" + root + ">";
  };
  return zip_of({
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml", part("document", "<w:body><w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>"
                                             "<w:r><w:t>Normal ist Meier nicht.</w:t></w:r></w:p></w:body>")},
      {"word/styles.xml", part("styles", "<w:style w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>")},
      {"word/header1.xml", part("hdr", "<w:p><w:r><w:t>Akte Meier</w:t></w:r></w:p>")},
      {"word/footnotes.xml", part("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>Laut Meier</w:t></w:r></w:p></w:footnote>")},
      {"word/comments.xml", part("comments", "<w:comment w:id=\"0\" w:author=\"Erika Muster\" w:initials=\"EM\">"
                                             "<w:p><w:r><w:t>Meier fragen</w:t></w:r></w:p></w:comment>")},
      {"docProps/core.xml",
       "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Fall Meier</dc:title><dc:creator>Erika Muster</dc:creator>"
       "<cp:lastModifiedBy>Hans Roth</cp:lastModifiedBy></cp:coreProperties>"},
  });
}

// One surname finding must disappear from every part, and author names no finding covers must go
// as well.
TEST(OfficePartsExport, DocxFindingsInEveryPartAreReplacedAndAuthorsCleared) {
  const Exported e = export_all(docx_with_parts(), "a.docx", ExportFormat::Docx, {{"Meier", "[PERSON_1]"}});
  EXPECT_EQ(e.reread.find("Meier"), std::string::npos) << e.reread;
  EXPECT_TRUE(e.file.warning_codes.empty()) << "the mapped text equals the extracted text";
  // Each part is searched for the finding and for both author names, so a name left in a comment
  // author or a metadata field fails here.
  for (const char* part : {"word/document.xml", "word/header1.xml", "word/footnotes.xml", "word/comments.xml", "docProps/core.xml"}) {
    const std::string xml = zip_entry(e.file.bytes, part);
    EXPECT_EQ(xml.find("Meier"), std::string::npos) << part;
    EXPECT_EQ(xml.find("Erika"), std::string::npos) << part;
    EXPECT_EQ(xml.find("Hans Roth"), std::string::npos) << part;
  }
  // The header keeps its own word before the placeholder: the finding is replaced inside the text,
  // not together with the whole run.
  EXPECT_NE(zip_entry(e.file.bytes, "word/header1.xml").find("Akte [PERSON_1]"), std::string::npos);
  // The title is a replaced field, unlike creator and last modifier, which hold no finding and
  // must still go.
  EXPECT_NE(zip_entry(e.file.bytes, "docProps/core.xml").find("Fall [PERSON_1]"), std::string::npos);
  EXPECT_EQ(e.quality.status, kQualityVerified);
}

// A style's name shows in a word processor: a finding equal to it renames
// the style and every reference to it alike, with a name a style id may hold.
TEST(OfficePartsExport, AFindingEqualToAStyleNameRenamesTheStyleWithItsReferences) {
  // The finding equals the style's id, its display name and the body's first word.
  const Exported e = export_all(docx_with_parts(), "a.docx", ExportFormat::Docx, {{"Normal", "[PERSON_1]"}});
  const std::string styles = zip_entry(e.file.bytes, "word/styles.xml");
  // The id takes the placeholder without brackets, PERSON_1, while the body text below keeps the
  // bracketed form.
  EXPECT_NE(styles.find("w:styleId=\"PERSON_1\""), std::string::npos) << styles;
  // No trace of the old value remains: id and display name are both renamed.
  EXPECT_EQ(styles.find("Normal"), std::string::npos) << styles;
  const std::string document = zip_entry(e.file.bytes, "word/document.xml");
  // The paragraph's reference follows the rename, so it still resolves to the style.
  EXPECT_NE(document.find("<w:pStyle w:val=\"PERSON_1\"/>"), std::string::npos) << document;
  // Only the first word is the finding here; the surname further on is no finding in this test and
  // stays.
  EXPECT_NE(document.find("[PERSON_1] ist Meier nicht."), std::string::npos) << document;
  EXPECT_EQ(e.quality.status, kQualityVerified);
  // No surface is left anywhere, including the style name that equalled the finding.
  EXPECT_TRUE(e.quality.unresolved_surfaces.empty());
}

// A package as office suites write it: the first entry ("mimetype") stored
// uncompressed, the rest deflated.
std::string zip_stored_first(const testing::ZipEntries& entries) {
  // Errors of the buffer creation and of the open land in this one structure, released at the end.
  zip_error_t error;
  zip_error_init(&error);
  // An empty in-memory source; the archive is written into it when closed.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // ZIP_TRUNCATE starts an empty archive in the buffer instead of reading one from it.
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // Takes an extra reference: zip_close frees the archive together with its reference to the
  // source, and without this the written bytes would be freed before they are read out.
  zip_source_keep(buffer);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, content] = entries[i];
    // The source points at content's bytes without copying (freep 0), so entries must stay alive
    // until zip_close, which the caller's argument does.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), data, 0);
    // Only the entry at position 0 is stored, the rest deflated; the ODT fixture puts mimetype
    // there.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), i == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // Close writes the archive into the buffer; a non-zero result means the bytes below are
  // incomplete.
  EXPECT_EQ(zip_close(archive), 0);
  zip_stat_t stat;
  // The buffer's size after close is the length of the finished archive.
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  // The buffer has to be opened before it can be read and closed before its last reference goes.
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  // Drops the reference taken by zip_source_keep, which frees the buffer.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// An ODT as office suites write it: a style named after the finding and used by the paragraph, a
// comment with an author, a header in the master page, and creators in meta. It also holds entries
// that carry no text: an empty file, a directory (trailing slash, no content), a page thumbnail
// and a manifest. The thumbnail's ten bytes are given with an explicit length so its zero bytes
// survive.
std::string libreoffice_odt() {
  return zip_stored_first({
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"content.xml", "<office:document-content " + kOdfNs + "><office:body><office:text>"
                      "<text:p text:style-name=\"Meier\">Herr Meier<office:annotation><dc:creator>Erika Muster</dc:creator>"
                      "<text:p>Meier anrufen</text:p></office:annotation></text:p></office:text></office:body></office:document-content>"},
      {"styles.xml", "<office:document-styles " + kOdfNs + "><office:styles><style:style style:name=\"Meier\"/></office:styles>"
                     "<office:master-styles><style:master-page><style:header><text:p>Kopf Meier</text:p></style:header>"
                     "</style:master-page></office:master-styles></office:document-styles>"},
      {"meta.xml", "<office:document-meta " + kOdfNs + "><office:meta><meta:initial-creator>Erika Muster</meta:initial-creator>"
                   "<dc:creator>Hans Roth</dc:creator></office:meta></office:document-meta>"},
      {"Configurations2/accelerator/current.xml", ""},
      {"Configurations2/images/Bitmaps/", ""},
      {"Thumbnails/thumbnail.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
      {"META-INF/manifest.xml", "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"},
  });
}

// The name, compression method and size of every entry, in order.
std::vector<std::string> listing(const std::string& bytes) {
  std::vector<std::string> out;
  zip_error_t error;
  zip_error_init(&error);
  // The source reads bytes in place without taking ownership (freep 0), so bytes must outlive the
  // archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  // Unreadable bytes give an empty list, which then fails the size comparison in the test.
  if (!archive) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    // comp_method tells stored from deflated; stat.size is the uncompressed size, so a rewritten
    // part may differ there while a copied one keeps it.
    const bool stored = stat.comp_method == ZIP_CM_STORE;
    // The mimetype entry, for example, reads "mimetype stored 39", 39 being the length of its
    // media type string.
    out.push_back(std::string(stat.name) + (stored ? " stored " : " deflated ") + std::to_string(stat.size));
  }
  // The archive was only read, so it is discarded rather than closed, and nothing is written back.
  zip_discard(archive);
  return out;
}

TEST(OfficePartsExport, OdtWithEmptyStoredAndUnknownEntriesExportsThemUnchanged) {
  const Exported e = export_all(libreoffice_odt(), "a.odt", ExportFormat::Odt, {{"Meier", "[PERSON_1]"}, {"Erika", "[PERSON_2]"}});
  // Every entry but the page thumbnail, a picture of the original's first page, comes through.
  auto before = listing(e.bytes);
  // Thumbnails are dropped from the expected list, so equal sizes below also show the output holds
  // no thumbnail entry; rfind at position 0 tests for a prefix.
  std::erase_if(before, [](const std::string& entry) { return entry.rfind("Thumbnails/", 0) == 0; });
  const auto after = listing(e.file.bytes);
  // ASSERT, because the loop below indexes both lists by position.
  ASSERT_EQ(after.size(), before.size());
  // Checks the fixture itself first, so a failure on the next line points at the export and not at
  // the input.
  ASSERT_EQ(before[0], "mimetype stored 39");
  EXPECT_EQ(after[0], "mimetype stored 39");
  // Every entry not rewritten keeps its position, method and size, which covers the empty file,
  // the directory entry and the manifest.
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The three content parts are the ones the export may rewrite, so only their sizes may change.
    const bool rewritten = before[i].rfind("content.xml", 0) == 0 || before[i].rfind("styles.xml", 0) == 0 ||
                           before[i].rfind("meta.xml", 0) == 0;
    if (!rewritten) EXPECT_EQ(after[i], before[i]);
  }
  // Reads as empty once the thumbnail is gone, in line with the shorter listing.
  EXPECT_TRUE(zip_entry(e.file.bytes, "Thumbnails/thumbnail.png").empty());
  EXPECT_EQ(e.reread.find("Meier"), std::string::npos) << e.reread;
  const std::string content = zip_entry(e.file.bytes, "content.xml");
  // The paragraph's reference to the renamed style, again with the placeholder's brackets dropped.
  EXPECT_NE(content.find("text:style-name=\"PERSON_1\""), std::string::npos) << "a style is renamed with its references";
  EXPECT_EQ(content.find("Meier"), std::string::npos) << content;
  EXPECT_EQ(content.find("Erika"), std::string::npos) << "comment author cleared";
  // The meta creator matches no finding and must still go, as author fields are emptied.
  EXPECT_EQ(zip_entry(e.file.bytes, "meta.xml").find("Hans Roth"), std::string::npos);
  // The style's definition carries the same new name as the reference in content.xml, so the
  // paragraph keeps its style.
  EXPECT_NE(zip_entry(e.file.bytes, "styles.xml").find("<style:style style:name=\"PERSON_1\"/>"), std::string::npos);
  // The header text kept in styles.xml is anonymized like the body.
  EXPECT_NE(zip_entry(e.file.bytes, "styles.xml").find("Kopf [PERSON_1]"), std::string::npos);
  EXPECT_EQ(e.quality.status, kQualityVerified);
}

TEST(OfficePartsExport, PrefixedWorkbookWithCommentsHeadersAndPrinterSettingsVerifies) {
  // The whole workbook uses an x: prefix instead of a default namespace, so every element name
  // below carries it.
  const std::string ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // A1 refers to shared string 0, B1 is a number shown through the second cell format, and the
  // sheet header holds the surname after a left-section code. The comment has an author, and the
  // printer settings are binary and must pass through.
  const std::string bytes = zip_of({
      {"xl/workbook.xml", "<x:workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<x:sheets><x:sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<x:worksheet " + ns + "><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                                   "<x:c r=\"B1\" s=\"1\"><x:v>14699</x:v></x:c></x:row></x:sheetData>"
                                   "<x:headerFooter><x:oddHeader>&amp;LAkte Meier</x:oddHeader></x:headerFooter></x:worksheet>"},
      {"xl/sharedStrings.xml", "<x:sst " + ns + "><x:si><x:t>Herr Meier</x:t></x:si></x:sst>"},
      {"xl/styles.xml", "<x:styleSheet " + ns + "><x:cellXfs><x:xf numFmtId=\"0\"/><x:xf numFmtId=\"15\"/></x:cellXfs></x:styleSheet>"},
      {"xl/comments1.xml", "<x:comments " + ns + "><x:authors><x:author>Erika Muster</x:author></x:authors><x:commentList>"
                           "<x:comment ref=\"A1\" authorId=\"0\"><x:text><x:t>Meier anrufen</x:t></x:text></x:comment></x:commentList></x:comments>"},
      {"xl/printerSettings/printerSettings1.bin", std::string("\0\1printer\0", 10)},
  });
  const Exported e = export_all(bytes, "a.xlsx", ExportFormat::Xlsx, {{"Meier", "[PERSON_1]"}, {"1940-03-29", "[DATE_1]"}});
  // Cells of a row are joined by a tab, and B1 is read through its cell format, so the date
  // finding matches the rendered value rather than the stored number.
  EXPECT_NE(e.text.find("Herr Meier\t1940-03-29"), std::string::npos) << e.text;
  EXPECT_EQ(e.reread.find("Meier"), std::string::npos) << e.reread;
  // Neither the surname nor any part of the date finding remains in the re-read text.
  EXPECT_EQ(e.reread.find("1940"), std::string::npos) << e.reread;
  // A1 now holds its anonymized text as an inline string in the sheet, under the workbook's own
  // prefix and with spaces preserved, instead of pointing into the shared strings.
  EXPECT_NE(zip_entry(e.file.bytes, "xl/worksheets/sheet1.xml").find("<x:is><x:t xml:space=\"preserve\">Herr [PERSON_1]</x:t></x:is>"),
            std::string::npos)
      << zip_entry(e.file.bytes, "xl/worksheets/sheet1.xml");
  // The comment author is emptied like the other author fields.
  EXPECT_EQ(zip_entry(e.file.bytes, "xl/comments1.xml").find("Erika"), std::string::npos);
  // No warnings: the text the export maps equals the extracted text.
  EXPECT_TRUE(e.file.warning_codes.empty());
  // The unresolved surfaces are printed on failure to show which part kept a value.
  EXPECT_EQ(e.quality.status, kQualityVerified) << ::testing::PrintToString(e.quality.unresolved_surfaces);
}

}  // namespace
}  // namespace veskor::backend::exporting
