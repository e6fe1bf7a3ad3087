// Page thumbnails, a picture of the original's first page, never reach an
// office export: the entry goes, and so does every listing of it (package
// relationships, content types, the ODF manifest), so that the file stays
// valid. The export check names every picture a file still carries.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/thumbnails.hpp"
#include "export/xml_text.hpp"
#include "extraction/extract.hpp"
#include "support/shared_documents.hpp"
#include "support/zip_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

// Picture bytes used as thumbnail content and as a picture inside the document; only their
// presence as an entry matters to these tests.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string kJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
// Relationship type that marks a package thumbnail; after export no listing may carry it.
constexpr const char* kThumbnailType = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
constexpr const char* kSheet = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Package relationships: rId1 points at the main part and rId2 at the thumbnail.
std::string root_rels(const std::string& main, const std::string& thumbnail) {
  return std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kRelsNs +
         "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"" + main + "\"/><Relationship Id=\"rId2\" Type=\"" + kThumbnailType +
         "\" Target=\"" + thumbnail + "\"/></Relationships>";
}

// Lists the thumbnail as an Override, so removing the entry must also remove this line.
std::string content_types(const std::string& main, const std::string& main_type, const std::string& thumbnail) {
  return std::string("<?xml version=\"1.0\"?><Types xmlns=\"") + kTypesNs +
         "\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/><Override PartName=\"/" + main +
         "\" ContentType=\"" + main_type + "\"/><Override PartName=\"/" + thumbnail +
         "\" ContentType=\"image/x-emf\"/></Types>";
}

// The more entries are appended after the thumbnail, so a test can add parts such as an embedded
// picture.
std::string docx_with_thumbnail(const testing::ZipEntries& more = {}) {
  testing::ZipEntries entries = {
      {"[Content_Types].xml",
       content_types("word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                     "docProps/thumbnail.emf")},
      {"_rels/.rels", root_rels("word/document.xml", "docProps/thumbnail.emf")},
      {"word/document.xml", "<?xml version=\"1.0\"?><w:document " + std::string(kW) +
                                "><w:body><w:p><w:r><w:t>Herr Max Mustermann ruft an.</w:t></w:r></w:p></w:body></w:document>"},
      {"docProps/thumbnail.emf", kJpeg}};
  entries.insert(entries.end(), more.begin(), more.end());
  return testing::zip_of(entries);
}

std::string xlsx_with_thumbnail() {
  return testing::zip_of({
      {"[Content_Types].xml",
       content_types("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                     "docProps/thumbnail.jpeg")},
      {"_rels/.rels", root_rels("xl/workbook.xml", "/docProps/thumbnail.jpeg")},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook " + std::string(kSheet) +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           "<sheet name=\"Kunden\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kRelsNs +
           "\"><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<?xml version=\"1.0\"?><worksheet " + std::string(kSheet) +
           "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Max Mustermann</t></is></c></row>"
           "</sheetData></worksheet>"},
      {"docProps/thumbnail.jpeg", kJpeg},
  });
}

// Holds a folder entry for the thumbnails and a manifest that lists the picture, the folder form
// being the case expect_listings_consistent skips.
std::string odt_with_thumbnail() {
  return testing::zip_of({
      {"mimetype", "application/vnd.oasis.opendocument.text"},
      {"content.xml",
       "<?xml version=\"1.0\"?><office:document-content "
       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
       "<text:p>Herr Max Mustermann ruft an.</text:p></office:text></office:body></office:document-content>"},
      {"Thumbnails/", ""},
      {"Thumbnails/thumbnail.png", kPng},
      {"META-INF/manifest.xml",
       "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
       "<manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" manifest:full-path=\"/\"/>"
       "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>"
       "<manifest:file-entry manifest:media-type=\"image/png\" manifest:full-path=\"Thumbnails/thumbnail.png\"/>"
       "</manifest:manifest>"},
  });
}

// The places a package lists its parts: each must name a part it holds, and
// none may name a thumbnail.
void expect_listings_consistent(const std::string& bytes) {
  // holds strips leading slashes because listings name parts absolutely, while zip entry names
  // have no leading slash.
  const auto names = testing::zip_names(bytes);
  auto holds = [&](std::string path) {
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    return std::find(names.begin(), names.end(), path) != names.end();
  };
  struct Listing {
    const char* part;
    const char* element;
    const char* attribute;
  };
  for (const Listing& l : {Listing{"[Content_Types].xml", "Override", "PartName"},
                           Listing{"_rels/.rels", "Relationship", "Target"},
                           Listing{"META-INF/manifest.xml", "manifest:file-entry", "manifest:full-path"}}) {
    const std::string xml = testing::zip_entry(bytes, l.part);
    // A listing part that reads as empty is skipped, so each format is checked only against the
    // listings it has.
    if (xml.empty()) continue;
    pugi::xml_document doc;
    ASSERT_TRUE(load_xml(doc, xml)) << l.part;
    for (const pugi::xml_node& node : doc.document_element().children(l.element)) {
      const std::string path = node.attribute(l.attribute).value();
      // Only relationships carry Type; for the other listings the attribute reads as empty and
      // never equals the thumbnail type.
      EXPECT_NE(std::string(node.attribute("Type").value()), kThumbnailType) << l.part;
      if (path == "/" || path.ends_with("/")) continue;  // the ODF package itself, folders
      EXPECT_TRUE(holds(path)) << l.part << " lists " << path << ", which the package no longer holds";
    }
  }
}

// A document read as an upload is, with "Max Mustermann" replaced at its
// first place; it owns the text the export source looks at.
struct Prepared {
  std::string bytes;
  std::string name;
  std::string mime;
  std::string text;
  std::string anonymized;
  std::vector<Replacement> replacements;

  ExportSource source() const {
    return ExportSource{bytes, name, mime, text, anonymized, replacements};
  }
};

Prepared prepare(const std::string& bytes, const std::string& name) {
  // On a failed extraction the Prepared keeps only bytes and name, with an empty text and no
  // replacements; the assertion at the call site on one replacement then fails.
  Prepared p{bytes, name};
  const auto read = extraction::extract(bytes, name, "");
  EXPECT_TRUE(read.ok()) << name;
  if (!read.ok()) return p;
  p.mime = read.document().mime_type;
  p.text = read.document().text;
  p.anonymized = p.text;
  const std::string surface = "Max Mustermann";
  const std::size_t at = p.text.find(surface);
  if (at != std::string::npos) {
    // Only the first occurrence is replaced, and its offsets are positions found in the extracted
    // text.
    p.replacements.push_back({surface, "[PERSON_1]", at, at + surface.size()});
    p.anonymized.replace(at, surface.size(), "[PERSON_1]");
  }
  return p;
}

TEST(Thumbnails, EveryOfficeExportDropsThemAndTheirListings) {
  struct Case {
    const char* name;
    std::string bytes;
    ExportFormat format;
    std::string thumbnail;
  };
  const std::vector<Case> cases = {
      {"brief.docx", docx_with_thumbnail(), ExportFormat::Docx, "docProps/thumbnail.emf"},
      {"brief.odt", odt_with_thumbnail(), ExportFormat::Odt, "Thumbnails/thumbnail.png"},
      {"kunden.xlsx", xlsx_with_thumbnail(), ExportFormat::Xlsx, "docProps/thumbnail.jpeg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Prepared prepared = prepare(c.bytes, c.name);
    const ExportSource source = prepared.source();
    ASSERT_EQ(source.replacements.size(), 1u);
    // The original as it stands: the check names its thumbnail.
    ExportedFile original;
    original.bytes = c.bytes;
    // The original must fail the check and name its thumbnail part, which shows the check looks at
    // thumbnails at all.
    const ExportQuality before = check_export(source, c.format, original);
    EXPECT_FALSE(before.verified());
    EXPECT_NE(std::find(before.unresolved_surfaces.begin(), before.unresolved_surfaces.end(), c.thumbnail),
              before.unresolved_surfaces.end());

    const ExportedFile file = export_document(source, c.format);
    for (const std::string& name : testing::zip_names(file.bytes)) {
      EXPECT_FALSE(is_thumbnail_entry(name)) << name;
      // Searches every remaining entry for the thumbnail's path after its first folder, e.g.
      // "thumbnail.emf", so no content or listing still refers to it.
      EXPECT_EQ(testing::zip_entry(file.bytes, name).find(c.thumbnail.substr(c.thumbnail.find('/') + 1)),
                std::string::npos)
          << name << " still names the thumbnail";
    }
    expect_listings_consistent(file.bytes);
    // The export must still read as a document of its format and carry the placeholder where the
    // name was.
    const auto again = extraction::extract(file.bytes, c.name, "");
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.document().text.find("[PERSON_1]"), std::string::npos);
    const ExportQuality quality = check_export(source, c.format, file);
    // On failure, the unresolved parts are printed as JSON.
    EXPECT_TRUE(quality.verified()) << nlohmann::json(quality.unresolved_surfaces).dump();
  }
}

// A picture in the document itself is carried over, and the check, which
// cannot read what it shows, names it.
TEST(Thumbnails, TheCheckNamesEveryPictureLeftInTheFile) {
  // Besides the thumbnail, the document holds a picture of its own, which export keeps.
  const std::string bytes = docx_with_thumbnail({{"word/media/image1.png", kPng}});
  const Prepared prepared = prepare(bytes, "brief.docx");
  const ExportSource source = prepared.source();
  const ExportedFile file = export_document(source, ExportFormat::Docx);
  const ExportQuality quality = check_export(source, ExportFormat::Docx, file);
  EXPECT_FALSE(quality.verified());
  // The thumbnail is gone, so the picture is the only part named, and the warning flags content
  // the check cannot read.
  EXPECT_EQ(quality.unresolved_surfaces, std::vector<std::string>{"word/media/image1.png"});
  EXPECT_NE(std::find(quality.warning_codes.begin(), quality.warning_codes.end(), std::string(kWarnEmbeddedContent)),
            quality.warning_codes.end());
}

// The shared documents that carry a thumbnail export without it.
TEST(Thumbnails, SharedDocumentsExportWithoutTheirThumbnails) {
  int seen = 0;
  for (const auto& [folder, format] : {std::pair{"docx", ExportFormat::Docx}, std::pair{"odt", ExportFormat::Odt},
                                       std::pair{"xlsx", ExportFormat::Xlsx}}) {
    for (const std::string& name : testing::shared_document_names(folder)) {
      const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / name);
      const auto names = testing::zip_names(bytes);
      // Documents without a thumbnail entry, or that fail to extract, are skipped and not counted.
      if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return is_thumbnail_entry(n); })) continue;
      if (!extraction::extract(bytes, name, "").ok()) continue;
      SCOPED_TRACE(name);
      ++seen;
      const Prepared prepared = prepare(bytes, name);
      const ExportSource source = prepared.source();
      const ExportedFile file = export_document(source, format);
      for (const std::string& entry : testing::zip_names(file.bytes)) EXPECT_FALSE(is_thumbnail_entry(entry)) << entry;
      expect_listings_consistent(file.bytes);
      EXPECT_TRUE(extraction::extract(file.bytes, name, "").ok());
    }
  }
  // Guards against an empty shared document folder, which would otherwise let the loop pass
  // without testing anything.
  ASSERT_FALSE(testing::shared_document_names().empty()) << "shared documents missing under " << testing::shared_documents_dir();
  // At least one document with a thumbnail must be found per format, across docx, odt and xlsx.
  EXPECT_GE(seen, 3) << "a thumbnail row per office format";
}

}  // namespace
}  // namespace veskor::backend::exporting
