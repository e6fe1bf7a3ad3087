/*
 * Exercises export_document and check_export on DOCX and ODT packages built in memory: letters,
 * link targets, attributes, fonts, bookmarks, bibliography marks and a damaged package. fixture_of
 * zips the entries, extracts the text and turns every occurrence of each finding into a
 * replacement, except the rejected ones, and puts them in text order. Fixture::source then hands
 * the same ExportSource to the exporter and to the check. Most tests re-read the written package
 * and compare it with the anonymized text, and search each written part for the removed values in
 * several cases. They also compare the check's status, warning codes and the parts it names.
 * Passing the unchanged input package to the check shows what it names when a value is left.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/bookmark_references.hpp"
#include "support/export_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::anonymized;
using testing::zip_of;
using testing::replacement_of;
using testing::zip_entry;

// Passed as the source's mime type; the file name "letter" that Fixture::source gives has no
// extension.
constexpr const char* kDocxMime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
// Also written as the ODT packages' mimetype entry and compared after export.
constexpr const char* kOdtMime = "application/vnd.oasis.opendocument.text";
// Namespace declaration for the w: prefix, spliced into every DOCX part root built here.
constexpr const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A styles part that no finding touches; it is compared byte for byte after export, so any
// re-serialization of an untouched part shows up, its XML declaration included.
const std::string kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles " + std::string(kW) +
    "><w:style w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style></w:styles>";

// A letter whose addressee is split over two runs (the second bold), a place
// named twice, an e-mail in a table, a deleted revision, and the name again
// in a header and in the document properties.
testing::ZipEntries docx_letter() {
  // The addressee's name spans the second and third run, the third bold, so the surface crosses a
  // run boundary and a formatting change. The place appears twice in one run and the e-mail stands
  // in a table cell. The deleted revision holds the name both as deleted text and as its author.
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">Sehr geehrter Herr </w:t></w:r>"
      "<w:r><w:t xml:space=\"preserve\">Max </w:t></w:r>"
      "<w:r><w:rPr><w:b/></w:rPr><w:t>Mustermann</w:t></w:r><w:r><w:t>,</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Sie wohnen in Berlin und arbeiten in Berlin.</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>E-Mail</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>max@example.com</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:del w:author=\"Max Mustermann\"><w:r><w:delText>Max Mustermann</w:delText></w:r></w:del></w:p>";
  // Tests reach parts by position: index 1 is the document, 3 the header, and front() the content
  // types; reordering these entries breaks them.
  return {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " +
                                std::string(kW) + "><w:body>" + body + "</w:body></w:document>"},
      {"word/styles.xml", kStyles},
      {"word/header1.xml", "<?xml version=\"1.0\"?><w:hdr " + std::string(kW) +
                               "><w:p><w:r><w:t>Max Mustermann</w:t></w:r></w:p></w:hdr>"},
      {"docProps/core.xml",
       "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
       "<dc:creator>Max Mustermann</dc:creator></cp:coreProperties>"},
  };
}

// An ODT letter: the given name sits in a styled span, and the two spaces after the name come as a
// text:s with count 2. The phone number's paragraph holds an annotation with the name, the header
// is in styles.xml, and meta holds the initial creator.
testing::ZipEntries odt_letter() {
  // Declares only the prefixes these parts use.
  const std::string ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"";
  return {
      {"mimetype", kOdtMime},
      {"content.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + ns +
           "><office:body><office:text>"
           "<text:p>Herr <text:span text:style-name=\"T1\">Max</text:span> Mustermann<text:s text:c=\"2\"/>ruft an.</text:p>"
           "<text:p>Telefon 030 1234567<office:annotation><text:p>Max Mustermann anrufen</text:p></office:annotation></text:p>"
           "</office:text></office:body></office:document-content>"},
      {"styles.xml", "<?xml version=\"1.0\"?><office:document-styles " + ns +
                         "><style:master-page><style:header><text:p>Max Mustermann</text:p></style:header>"
                         "</style:master-page></office:document-styles>"},
      {"meta.xml", "<?xml version=\"1.0\"?><office:document-meta " + ns +
                       "><meta:initial-creator>Max Mustermann</meta:initial-creator></office:document-meta>"},
  };
}

// The package with its extracted text, replacements and anonymized text, from which each test
// builds an ExportSource.
struct Fixture {
  // The zipped package, used as the original bytes of every source.
  std::string bytes;
  // Extracted text; replacement offsets index into it.
  std::string text;
  // Sorted by start, as fixture_of leaves them.
  std::vector<Replacement> replacements;
  // The text with the replacements applied.
  std::string anonymized_text;

  // Copies every field into a new source; the file name is always "letter" and the mime type is
  // the caller's, so one fixture can feed the export and several checks.
  ExportSource source(const char* mime) const {
    ExportSource s;
    s.original_bytes = bytes;
    s.filename = "letter";
    s.mime_type = mime;
    s.document_text = text;
    s.anonymized_text = anonymized_text;
    s.replacements = replacements;
    return s;
  }
};

// Every occurrence of each finding is replaced, but for the ones the review
// rejected (surface, n-th occurrence from 0).
Fixture fixture_of(const testing::ZipEntries& entries, const char* name,
                   const std::vector<std::pair<std::string, std::string>>& findings,
                   const std::vector<std::pair<std::string, int>>& rejected = {}) {
  Fixture f;
  // The entries are zipped here, so a test can edit entries before building a fixture.
  f.bytes = zip_of(entries);
  const auto read = extraction::extract(f.bytes, name, "");
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().detail);
  f.text = read.document().text;
  for (const auto& [surface, placeholder] : findings) {
    int nth = 0;
    // nth counts every occurrence, rejected or not, because continue still runs the loop's
    // increment. With {Berlin, 1} rejected, the first Berlin (nth 0) is replaced and the second
    // (nth 1) skipped. Searching from at + 1 also counts overlapping occurrences.
    for (std::size_t at = f.text.find(surface); at != std::string::npos; at = f.text.find(surface, at + 1), ++nth) {
      // A rejection matches only the exact surface together with its occurrence index.
      if (std::find(rejected.begin(), rejected.end(), std::pair{surface, nth}) != rejected.end()) continue;
      // replacement_of addresses the same nth occurrence the loop stands at.
      f.replacements.push_back(replacement_of(f.text, surface, placeholder, nth));
    }
  }
  // Replacements of several findings interleave in the text, so they are put in order of start
  // before anonymizing.
  std::sort(f.replacements.begin(), f.replacements.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  f.anonymized_text = anonymized(f.text, f.replacements);
  return f;
}

// Extracts a written package; a failed read is recorded and yields an empty string, so comparisons
// against it fail instead of crashing.
std::string reread(const std::string& bytes, const char* name) {
  const auto read = extraction::extract(bytes, name, "");
  EXPECT_TRUE(read.ok());
  return read.ok() ? read.document().text : std::string();
}

TEST(OfficeExport, DocxBodyReadsAsTheAnonymizedTextAndNoPartKeepsTheName) {
  // The second "Berlin" was rejected in the review: it stays.
  const Fixture f = fixture_of(docx_letter(), "letter.docx",
                               {{"Max Mustermann", "[PERSON_1]"}, {"Berlin", "[LOCATION_1]"}, {"max@example.com", "[EMAIL_1]"}},
                               {{"Berlin", 1}});
  // Extraction joins the three runs into one string, so the name can be found as one surface.
  ASSERT_NE(f.text.find("Herr Max Mustermann,"), std::string::npos);

  const ExportedFile file = export_document(f.source(kDocxMime), ExportFormat::Docx);
  // The header follows the body; the creator, read as metadata, is emptied.
  ASSERT_EQ(f.anonymized_text.substr(f.anonymized_text.size() - 25), "\n\n[PERSON_1]\n\n[PERSON_1]\n");
  // Dropping the last 12 characters, a newline, the placeholder and a newline, removes the
  // creator's line. The exported metadata holds an emptied creator that the re-read no longer
  // shows, while the header's placeholder remains.
  EXPECT_EQ(reread(file.bytes, "out.docx"), f.anonymized_text.substr(0, f.anonymized_text.size() - 12));
  // The rejected second occurrence reaches the anonymized text unchanged.
  EXPECT_NE(f.anonymized_text.find("arbeiten in Berlin."), std::string::npos);

  const std::string document = zip_entry(file.bytes, "word/document.xml");
  EXPECT_EQ(document.find("Mustermann"), std::string::npos) << "deleted revision and its author";
  // The bold run property survives the rewrite of the runs the name spanned.
  EXPECT_NE(document.find("<w:b/>"), std::string::npos) << "run formatting kept";
  for (const char* part : {"word/header1.xml", "docProps/core.xml"}) {
    EXPECT_EQ(zip_entry(file.bytes, part).find("Mustermann"), std::string::npos) << part;
  }
  EXPECT_NE(zip_entry(file.bytes, "word/header1.xml").find("[PERSON_1]"), std::string::npos);
  // The creator element stays, with empty content rather than a placeholder.
  EXPECT_NE(zip_entry(file.bytes, "docProps/core.xml").find("<dc:creator></dc:creator>"), std::string::npos);
  EXPECT_EQ(zip_entry(file.bytes, "word/styles.xml"), kStyles) << "untouched parts stay byte-identical";
  // The document part keeps its own XML declaration at its very start; rfind at position 0 tests
  // for a prefix.
  EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);

  // The place of "Berlin" kept in the body is a copy of a replaced value:
  // the file is not verified, and the check names where the copy stands.
  const ExportQuality quality = check_export(f.source(kDocxMime), ExportFormat::Docx, file);
  // The kept occurrence equals a replaced value, so that copy in the body counts as left.
  EXPECT_EQ(quality.status, kQualityUnverified);
  EXPECT_EQ(quality.warning_codes, std::vector<std::string>{kWarnSurfaceRemains});
  // The verdict names the read text first, then the part the copy stands in.
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"document text", "word/document.xml"}));
}

// check_export judges any bytes against the source, so passing the input package shows what it
// reports when nothing was replaced.
TEST(OfficeExport, QualityNamesEveryPartThatStillHoldsASurface) {
  const Fixture f = fixture_of(docx_letter(), "letter.docx", {{"Max Mustermann", "[PERSON_1]"}});
  ExportedFile unchanged;
  unchanged.bytes = f.bytes;  // a file nothing was replaced in
  const ExportQuality quality = check_export(f.source(kDocxMime), ExportFormat::Docx, unchanged);
  EXPECT_EQ(quality.status, kQualityUnverified);
  // The header and the properties are read as part of the document text, and
  // the scan of the package names each part a copy still stands in.
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"document text", "word/document.xml",
                                                                   "word/header1.xml", "docProps/core.xml"}));
  // All the named places come under one warning code; more parts do not add codes.
  EXPECT_EQ(quality.warning_codes, std::vector<std::string>{kWarnSurfaceRemains});
}

TEST(OfficeExport, CaseAndSpacingVariantsCountAsLeft) {
  const Fixture f = fixture_of(docx_letter(), "letter.docx", {{"Max Mustermann", "[PERSON_1]"}});
  auto entries = docx_letter();
  // The header (index 3) becomes the name in capitals with a no-break space and a normal space
  // between its parts. That is no exact surface, but it is the same name once case and spaces are
  // folded.
  entries[3].second = "<w:hdr " + std::string(kW) + "><w:p><w:r><w:t>MAX\u00a0 MUSTERMANN</w:t></w:r></w:p></w:hdr>";
  // The writer searches exact surfaces; the check folds case and spaces, so
  // the variant is reported instead of passing unnoticed.
  ExportSource source = f.source(kDocxMime);
  // The source keeps the text and replacements read from the unchanged letter but carries the
  // variant package as its original bytes.
  const std::string bytes = zip_of(entries);
  source.original_bytes = bytes;
  const ExportedFile file = export_document(source, ExportFormat::Docx);
  const ExportQuality quality = check_export(source, ExportFormat::Docx, file);
  EXPECT_EQ(quality.status, kQualityUnverified);
  // The header is read as part of the document text, and named as the part
  // the variant stands in.
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"document text", "word/header1.xml"}));
}

TEST(OfficeExport, StoredTextThatNoLongerMatchesFallsBackToSearching) {
  Fixture f = fixture_of(docx_letter(), "letter.docx", {{"Berlin", "[LOCATION_1]"}});
  // Prefixing the stored text makes every offset disagree with the text the package now yields.
  f.text = "Vorab: " + f.text;  // as if read by an older extraction
  // Only one replacement, for the first occurrence in the altered text.
  f.replacements = {replacement_of(f.text, "Berlin", "[LOCATION_1]")};
  f.anonymized_text = anonymized(f.text, f.replacements);
  const ExportedFile file = export_document(f.source(kDocxMime), ExportFormat::Docx);
  // The mismatch is reported by the exporter as a warning code, not as a failure.
  EXPECT_EQ(file.warning_codes, std::vector<std::string>{kWarnTextMapMismatch});
  const std::string text = reread(file.bytes, "out.docx");
  EXPECT_EQ(text.find("Berlin"), std::string::npos);
  // The fallback searches the replaced surface, so both places in the sentence are replaced though
  // only one replacement was given.
  EXPECT_NE(text.find("wohnen in [LOCATION_1] und arbeiten in [LOCATION_1]."), std::string::npos);
  // Once the surface is gone everywhere, the warning does not keep the check from verifying.
  EXPECT_EQ(check_export(f.source(kDocxMime), ExportFormat::Docx, file).status, kQualityVerified);
}

TEST(OfficeExport, EmbeddedObjectsLeaveTheExportUnverified) {
  auto entries = docx_letter();
  // A binary embedding holding the name: twenty bytes, the literal's terminating zero included.
  entries.push_back({"word/embeddings/oleObject1.bin", std::string("\xD0\xCF\x11\xE0 Max Mustermann", 20)});
  const Fixture f = fixture_of(entries, "letter.docx", {{"Max Mustermann", "[PERSON_1]"}});
  const ExportedFile file = export_document(f.source(kDocxMime), ExportFormat::Docx);
  const ExportQuality quality = check_export(f.source(kDocxMime), ExportFormat::Docx, file);
  EXPECT_EQ(quality.status, kQualityUnverified);
  // The text parts are cleaned, and only the binary part, which still holds the name after export,
  // is named.
  EXPECT_EQ(quality.unresolved_surfaces, std::vector<std::string>{"word/embeddings/oleObject1.bin"});
  // This code marks embedded content, apart from the code used for a surface left in text.
  EXPECT_EQ(quality.warning_codes, std::vector<std::string>{kWarnEmbeddedContent});
}

TEST(OfficeExport, OdtBodyStylesAndMetaAreAnonymized) {
  const Fixture f = fixture_of(odt_letter(), "letter.odt",
                               {{"Max Mustermann", "[PERSON_1]"}, {"030 1234567", "[PHONE_1]"}});
  // The span is joined into the text and text:s with count 2 reads as two spaces.
  ASSERT_NE(f.text.find("Herr Max Mustermann  ruft an."), std::string::npos);
  const ExportedFile file = export_document(f.source(kOdtMime), ExportFormat::Odt);
  // The initial creator, read as metadata at the end, is emptied.
  ASSERT_EQ(f.anonymized_text.substr(f.anonymized_text.size() - 12), "\n[PERSON_1]\n");
  // The re-read lacks exactly that line, since the creator is emptied in the written meta.
  EXPECT_EQ(reread(file.bytes, "out.odt"), f.anonymized_text.substr(0, f.anonymized_text.size() - 12));
  for (const char* part : {"content.xml", "styles.xml", "meta.xml"}) {
    EXPECT_EQ(zip_entry(file.bytes, part).find("Mustermann"), std::string::npos) << part;
  }
  // The placeholder lands inside the span that held the first part of the name, keeping its style
  // T1; the rest of the name outside the span is gone.
  EXPECT_NE(zip_entry(file.bytes, "content.xml").find("text:style-name=\"T1\">[PERSON_1]</text:span>"), std::string::npos);
  // The mimetype entry is written unchanged.
  EXPECT_EQ(zip_entry(file.bytes, "mimetype"), kOdtMime);
  EXPECT_EQ(check_export(f.source(kOdtMime), ExportFormat::Odt, file).status, kQualityVerified);
}

// Hyperlink targets and field instructions name a person by one part of
// the name as often as by the whole: a DOCX relationship's external target,
// a simple field's instruction and a complex field's instruction text, an
// ODT link's xlink:href. Every part of a replaced person's name goes there
// (in any case, percent-encoded too), and the check looks for the parts.
TEST(OfficeExport, LinkTargetsLoseEveryPartOfAPersonsName) {
  // Binds r: for the hyperlink's relationship id.
  const std::string ns_r = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // Three link places, each with one part of the name in its own case: the relationship target
  // holds the surname, the simple field the given name in lower case, and the complex field's
  // instruction the surname in capitals.
  testing::ZipEntries docx = {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml",
       "<?xml version=\"1.0\"?><w:document " + std::string(kW) + " " + ns_r + "><w:body><w:p>"
       "<w:r><w:t xml:space=\"preserve\">Herr Bernhard Kowalczyk, </w:t></w:r>"
       "<w:hyperlink r:id=\"rId5\"><w:r><w:t>Profil</w:t></w:r></w:hyperlink>"
       "<w:fldSimple w:instr=\" HYPERLINK &quot;https://example.org/?first=bernhard&quot; \"><w:r><w:t xml:space=\"preserve\"> Seite</w:t></w:r></w:fldSimple>"
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE \"http://example.net/track?name=KOWALCZYK\" \\d </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
       "</w:p></w:body></w:document>"},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
       "Target=\"https://example.org/profile?user=Kowalczyk\" TargetMode=\"External\"/>"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
       "Target=\"styles.xml\"/></Relationships>"},
      {"word/styles.xml", kStyles},
  };
  const std::string odt_ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // The ODT link holds both parts of the name, joined by an escaped ampersand.
  testing::ZipEntries odt = {
      {"mimetype", kOdtMime},
      {"content.xml",
       "<?xml version=\"1.0\"?><office:document-content " + odt_ns + "><office:body><office:text>"
       "<text:p>Herr Bernhard Kowalczyk, <text:a xlink:type=\"simple\" "
       "xlink:href=\"https://example.org/profile?user=Kowalczyk&amp;first=Bernhard\">Profil</text:a></text:p>"
       "</office:text></office:body></office:document-content>"},
  };
  struct Case {
    const char* name;
    const char* mime;
    ExportFormat format;
    testing::ZipEntries entries;
  };
  // One loop runs the same checks on both formats; SCOPED_TRACE tells which one failed.
  for (const Case& c : {Case{"letter.docx", kDocxMime, ExportFormat::Docx, docx},
                        Case{"letter.odt", kOdtMime, ExportFormat::Odt, odt}}) {
    SCOPED_TRACE(c.name);
    // Only the full name is a finding; its parts in the links never appear as surfaces of their
    // own.
    Fixture f = fixture_of(c.entries, c.name, {{"Bernhard Kowalczyk", "[PERSON_1]"}});
    // Marks each replacement as a person, the kind whose name parts the export and the check
    // follow separately.
    for (Replacement& r : f.replacements) r.pii_type = "PERSON";
    const ExportedFile file = export_document(f.source(c.mime), c.format);
    // Every part of the input is searched in the output, so rels and fields count as much as text.
    for (const auto& [part, content] : c.entries) {
      const std::string written = zip_entry(file.bytes, part);
      // Both case forms of each part, to catch the lower and upper case in the field instructions.
      for (const char* gone : {"Kowalczyk", "KOWALCZYK", "Bernhard", "bernhard"}) {
        EXPECT_EQ(written.find(gone), std::string::npos) << gone << " in " << part << ": " << written;
      }
    }
    // The re-read equals the anonymized text exactly: rewriting targets and instructions adds
    // nothing to the read text.
    EXPECT_EQ(reread(file.bytes, c.name), f.anonymized_text);
    EXPECT_EQ(check_export(f.source(c.mime), c.format, file).status, kQualityVerified);

    // The file as it was: the check names the parts whose links keep a part of the name.
    ExportedFile unchanged;
    // The input package itself as output, so the check has to find the name parts in the links.
    unchanged.bytes = f.bytes;
    const ExportQuality quality = check_export(f.source(c.mime), c.format, unchanged);
    EXPECT_EQ(quality.status, kQualityUnverified);
    const auto& named = quality.unresolved_surfaces;
    // DOCX keeps its external target in the relationships part, ODT its href in content.xml.
    const char* link_part = c.format == ExportFormat::Docx ? "word/_rels/document.xml.rels" : "content.xml";
    EXPECT_NE(std::find(named.begin(), named.end(), link_part), named.end());
  }
}

// ASCII-only lower-casing: bytes above 127, such as UTF-8 sequences, pass unchanged, so a
// lower-case search works on any written part.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

// Bookmark names, the anchors that point at them and the field references
// that name them are often made of a person's name. Every part of a replaced
// person's name goes from them (with the placeholder as a name may hold it),
// every reference keeps naming its bookmark (across parts too), distinct
// bookmarks stay distinct, and Word's names stay within 40 characters.
// Attribute values no reader shows (an unknown attribute, an anchor on a
// run, an unknown element's name) holding part of a person's name: the check
// searches every one with the same search as the rest, and the export
// rewrites them.
TEST(OfficeExport, EveryAttributeIsSearchedForEveryPartOfAName) {
  struct Row {
    const char* name;
    std::string markup;
  };
  // Each row puts part of the name where no reader shows it: an unknown attribute, an anchor on a
  // run, or the name attribute of an unknown element.
  const std::vector<Row> rows = {
      {"unknown attribute", "<w:p><w:r w:foo=\"Maxi_CV\"><w:t>Lebenslauf</w:t></w:r></w:p>"},
      {"anchor on a run", "<w:p><w:r w:anchor=\"MaxiMustermann\"><w:t>Lebenslauf</w:t></w:r></w:p>"},
      {"unknown element's name", "<w:p><w:customThing w:name=\"mustermann\"/><w:r><w:t>Lebenslauf</w:t></w:r></w:p>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ZipEntries entries = docx_letter();
    // Replaces the document (index 1) with the full name in text followed by the row's markup;
    // header and core keep the letter's other name.
    entries[1].second = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + std::string(kW) +
                        "><w:body><w:p><w:r><w:t>Maxi Mustermann</w:t></w:r></w:p>" + row.markup + "</w:body></w:document>";
    // Two findings: the name in this body, and the letter's name still in header and properties,
    // so those parts are cleaned too.
    const Fixture f = fixture_of(entries, "cv.docx", {{"Maxi Mustermann", "[PERSON_1]"}, {"Max Mustermann", "[PERSON_2]"}});
    ExportSource source = f.source(kDocxMime);
    for (Replacement& r : source.replacements) r.pii_type = "PERSON";

    ExportedFile unchanged;
    unchanged.bytes = f.bytes;
    // The unchanged package must fail, with the document part among those named.
    const ExportQuality leaking = check_export(source, ExportFormat::Docx, unchanged);
    EXPECT_FALSE(leaking.verified());
    EXPECT_NE(std::find(leaking.unresolved_surfaces.begin(), leaking.unresolved_surfaces.end(), "word/document.xml"),
              leaking.unresolved_surfaces.end());

    const ExportedFile file = export_document(source, ExportFormat::Docx);
    const std::string document = zip_entry(file.bytes, "word/document.xml");
    // Both cases of both name parts; the rows hold the given name joined to a word, the full name
    // run together, or the surname in lower case.
    for (const char* part : {"Maxi", "maxi", "Mustermann", "mustermann"}) {
      EXPECT_EQ(document.find(part), std::string::npos) << part << " in " << document;
    }
    const ExportQuality quality = check_export(source, ExportFormat::Docx, file);
    // The verdict after export shows that the check, searching the same way, finds nothing left.
    EXPECT_TRUE(quality.verified()) << quality.unresolved_surfaces.size();
  }
}

// A font's name names the font a reader's machine looks up: a given name
// that stands in it ("Roman" of "Times New Roman") leaves it and its family
// keyword ("roman") alone, and the export is verified; a font named after a
// person's family name is renamed in the font table and in every run that
// uses it alike.
TEST(OfficeExport, AFontIsRenamedOnlyWhereItHoldsAValueOrAFamilyName) {
  struct Row {
    const char* name;
    const char* person;
    const char* font;
    // A lower-case piece that must leave the font's name; for the first two rows the name has to
    // stay as it was.
    const char* gone;  // lower case; empty: the font keeps its name
  };
  const std::vector<Row> rows = {
      {"a given name inside a common font", "Roman Keller", "Times New Roman", ""},
      {"a given name as a whole font", "Georgia Lindqvist", "Georgia", ""},
      {"a font after the family name", "Ottilie Grotefend", "Grotefend Antiqua", "grotefend"},
      {"a font holding the whole name", "Roman Keller", "RomanKeller Script", "keller"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string font = row.font;
    // Only the letter's content types, so no header or properties add surfaces.
    testing::ZipEntries entries = {docx_letter().front()};
    // The run names its font by the ascii and hAnsi attributes, and its text holds the person.
    entries.push_back({"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " +
                                                std::string(kW) + "><w:body><w:p><w:r><w:rPr><w:rFonts w:ascii=\"" + font +
                                                "\" w:hAnsi=\"" + font + "\"/></w:rPr><w:t>Frau " + row.person +
                                                " ruft an.</w:t></w:r></w:p></w:body></w:document>"});
    // The font table defines the same name, repeats it as altName, and gives the family keyword
    // roman.
    entries.push_back({"word/fontTable.xml", "<?xml version=\"1.0\"?><w:fonts " + std::string(kW) + "><w:font w:name=\"" +
                                                 font + "\"><w:altName w:val=\"" + font +
                                                 "\"/><w:family w:val=\"roman\"/></w:font></w:fonts>"});
    const Fixture f = fixture_of(entries, "brief.docx", {{row.person, "[PERSON_1]"}});
    ExportSource source = f.source(kDocxMime);
    for (Replacement& r : source.replacements) r.pii_type = "PERSON";

    const ExportedFile file = export_document(source, ExportFormat::Docx);
    pugi::xml_document table;
    table.load_string(zip_entry(file.bytes, "word/fontTable.xml").c_str());
    pugi::xml_document document;
    document.load_string(zip_entry(file.bytes, "word/document.xml").c_str());
    // pugixml matches the prefixed names as written, so w:font and w:name are found without
    // namespace handling.
    const std::string defined = table.select_node("//w:font").node().attribute("w:name").value();
    const std::string used = document.select_node("//w:rFonts").node().attribute("w:ascii").value();
    // Whatever the font becomes, the run must use the table's name, so the reference still
    // resolves.
    EXPECT_EQ(used, defined);
    EXPECT_EQ(table.select_node("//w:altName").node().attribute("w:val").value(), defined);
    // The family keyword stays even though, in lower case, it equals the first and last rows'
    // given name.
    EXPECT_STREQ(table.select_node("//w:family").node().attribute("w:val").value(), "roman");
    // *row.gone tests for an empty string; an empty one means the font must keep its name exactly.
    if (*row.gone) {
      EXPECT_EQ(lowered(defined).find(row.gone), std::string::npos) << defined;
    } else {
      EXPECT_EQ(defined, font);
    }
    EXPECT_EQ(reread(file.bytes, "out.docx"), f.anonymized_text);
    const ExportQuality quality = check_export(source, ExportFormat::Docx, file);
    EXPECT_TRUE(quality.verified()) << nlohmann::json(quality.unresolved_surfaces).dump();
  }
}

// The same in an OpenDocument text: its font faces, the styles that name
// them and their generic family keep their names beside a given name.
TEST(OfficeExport, AnOdtFontKeepsItsNameBesideAGivenName) {
  const std::string ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";
  // The face name and its svg family, quoted with &apos;, both contain the given name as a word.
  const std::string fonts =
      "<office:font-face-decls><style:font-face style:name=\"Times New Roman\" svg:font-family=\"&apos;Times New "
      "Roman&apos;\" style:font-family-generic=\"roman\"/></office:font-face-decls>";
  const testing::ZipEntries entries = {
      {"mimetype", kOdtMime},
      {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + ns + ">" + fonts +
                          "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\">"
                          "<style:text-properties style:font-name=\"Times New Roman\"/></style:style>"
                          "</office:automatic-styles><office:body><office:text><text:p text:style-name=\"P1\">"
                          "Herr Roman Keller ruft an.</text:p></office:text></office:body></office:document-content>"},
  };
  const Fixture f = fixture_of(entries, "brief.odt", {{"Roman Keller", "[PERSON_1]"}});
  ExportSource source = f.source(kOdtMime);
  for (Replacement& r : source.replacements) r.pii_type = "PERSON";
  const ExportedFile file = export_document(source, ExportFormat::Odt);
  const std::string content = zip_entry(file.bytes, "content.xml");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(content.c_str()));
  // pugixml matches the prefixed element and attribute names as written.
  const pugi::xml_node face = doc.select_node("//style:font-face").node();
  EXPECT_STREQ(face.attribute("style:name").value(), "Times New Roman");
  // The parsed value shows the entities decoded into apostrophes, so the family kept its quotes
  // and its words.
  EXPECT_STREQ(face.attribute("svg:font-family").value(), "'Times New Roman'");
  EXPECT_STREQ(face.attribute("style:font-family-generic").value(), "roman");
  // The style's reference to the face keeps the name too.
  EXPECT_STREQ(doc.select_node("//style:text-properties").node().attribute("style:font-name").value(),
               "Times New Roman");
  // The family name goes, while the given name stays inside the font names.
  EXPECT_EQ(content.find("Keller"), std::string::npos);
  const ExportQuality quality = check_export(source, ExportFormat::Odt, file);
  EXPECT_TRUE(quality.verified()) << nlohmann::json(quality.unresolved_surfaces).dump();
}

TEST(OfficeExport, BookmarkAndAnchorNamesLoseEveryPartOfAPersonsName) {
  const std::string ns_w = std::string(kW);
  // DOCX bookmarks named by the surname, by the full name run together after a word, by a name
  // already shaped like the placeholder, and by a 43-character name (5 + 13 + 8 + 11 + 6) over the
  // 40-character limit. Anchors, REF, PAGEREF and a HYPERLINK \l field point at them, some in
  // another case.
  const std::string docx_body =
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Zimtschnecke\"/><w:r><w:t>Anna Zimtschnecke</w:t></w:r>"
      "<w:bookmarkEnd w:id=\"0\"/></w:p>"
      "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Lebenslauf_AnnaZimtschnecke\"/><w:r><w:t>Lebenslauf</w:t></w:r>"
      "<w:bookmarkEnd w:id=\"1\"/><w:bookmarkStart w:id=\"2\" w:name=\"PERSON_1\"/><w:bookmarkEnd w:id=\"2\"/>"
      "<w:bookmarkStart w:id=\"3\" w:name=\"Anna_Zimtschnecke_Kapitel_Lebenslauf_Schule\"/><w:bookmarkEnd w:id=\"3\"/></w:p>"
      "<w:p><w:hyperlink w:anchor=\"Zimtschnecke\"><w:r><w:t>Zur Person</w:t></w:r></w:hyperlink>"
      "<w:fldSimple w:instr=\" REF Zimtschnecke \\h \"><w:r><w:t xml:space=\"preserve\"> Verweis</w:t></w:r></w:fldSimple>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText xml:space=\"preserve\"> PAGEREF Lebenslauf_AnnaZimtschnecke \\h </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\"> 3</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:fldSimple w:instr=\" HYPERLINK \\l &quot;zimtschnecke&quot; \"><w:r><w:t xml:space=\"preserve\"> oben</w:t></w:r></w:fldSimple>"
      "<w:hyperlink w:anchor=\"Anna_Zimtschnecke_Kapitel_Lebenslauf_Schule\"><w:r><w:t xml:space=\"preserve\"> Schule</w:t></w:r></w:hyperlink>"
      "<w:hyperlink w:anchor=\"PERSON_1\"><w:r><w:t xml:space=\"preserve\"> Platzhalter</w:t></w:r></w:hyperlink></w:p>";
  // The header holds a PAGEREF in capitals, a reference across parts.
  const testing::ZipEntries docx = {
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml", "<?xml version=\"1.0\"?><w:document " + ns_w + "><w:body>" + docx_body + "</w:body></w:document>"},
      {"word/header1.xml", "<?xml version=\"1.0\"?><w:hdr " + ns_w + "><w:p><w:fldSimple w:instr=\" PAGEREF ZIMTSCHNECKE \">"
                           "<w:r><w:t>1</w:t></w:r></w:fldSimple></w:p></w:hdr>"},
      {"word/styles.xml", kStyles},
  };
  const std::string odt_ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // ODT bookmarks: a point bookmark, a range with a space in its name, and a second point bookmark
  // that differs from the first only in case. The link's href names the range with %20 for the
  // space.
  const testing::ZipEntries odt = {
      {"mimetype", kOdtMime},
      {"content.xml",
       "<?xml version=\"1.0\"?><office:document-content " + odt_ns + "><office:body><office:text>"
       "<text:p><text:bookmark text:name=\"Zimtschnecke\"/>Anna Zimtschnecke</text:p>"
       "<text:p><text:bookmark-start text:name=\"Anna Zimtschnecke\"/>Lebenslauf<text:bookmark-end text:name=\"Anna Zimtschnecke\"/>"
       "<text:bookmark text:name=\"zimtschnecke\"/></text:p>"
       "<text:p><text:bookmark-ref text:reference-format=\"page\" text:ref-name=\"Zimtschnecke\">1</text:bookmark-ref> "
       "<text:a xlink:type=\"simple\" xlink:href=\"#Anna%20Zimtschnecke\">oben</text:a> "
       "<text:bookmark-ref text:ref-name=\"zimtschnecke\">2</text:bookmark-ref></text:p>"
       "</office:text></office:body></office:document-content>"},
  };
  struct Case {
    const char* name;
    const char* mime;
    ExportFormat format;
    const char* word;  // "docx" or "odt"
    testing::ZipEntries entries;
  };
  for (const Case& c : {Case{"letter.docx", kDocxMime, ExportFormat::Docx, "docx", docx},
                        Case{"letter.odt", kOdtMime, ExportFormat::Odt, "odt", odt}}) {
    SCOPED_TRACE(c.name);
    Fixture f = fixture_of(c.entries, c.name, {{"Anna Zimtschnecke", "[PERSON_1]"}});
    for (Replacement& r : f.replacements) r.pii_type = "PERSON";
    const ExportedFile file = export_document(f.source(c.mime), c.format);
    // Definitions and references are gathered over all parts, so a reference in the header counts
    // against a bookmark in the body.
    testing::BookmarkUse use;
    testing::BookmarkUse before;
    // Appends one part's definitions and references to the given total; used for the written and
    // the original parts alike.
    auto add_use = [&](testing::BookmarkUse& to, const std::string& markup) {
      const testing::BookmarkUse in_part = testing::bookmark_use(markup, c.word);
      to.defined.insert(to.defined.end(), in_part.defined.begin(), in_part.defined.end());
      to.referenced.insert(to.referenced.end(), in_part.referenced.begin(), in_part.referenced.end());
    };
    for (const auto& [part, content] : c.entries) {
      const std::string written = zip_entry(file.bytes, part);
      // Lower-cased first, so the surname is found in any case.
      EXPECT_EQ(lowered(written).find("zimtschnecke"), std::string::npos) << part << ": " << written;
      EXPECT_EQ(written.find("Anna"), std::string::npos) << part << ": " << written;
      add_use(use, written);
      add_use(before, content);
    }
    // As many definitions and references as before: none is dropped or added.
    EXPECT_EQ(use.defined.size(), before.defined.size());
    EXPECT_EQ(use.referenced.size(), before.referenced.size());
    EXPECT_GE(use.referenced.size(), 4u);
    // The lower-case ODT bookmark must not merge with its capitalised namesake after renaming.
    EXPECT_EQ(std::set<std::string>(use.defined.begin(), use.defined.end()).size(), use.defined.size())
        << "distinct bookmarks stay distinct";
    // Every reference still names a defined bookmark after renaming.
    EXPECT_EQ(testing::dangling_references(use, c.word), std::vector<std::string>{});
    if (c.format == ExportFormat::Docx) {
      // DOCX bookmark names: at most 40 characters, no space or brackets, and a letter first,
      // which is why placeholders lose their brackets here.
      for (const std::string& name : use.defined) {
        EXPECT_LE(name.size(), 40u) << name;
        EXPECT_EQ(name.find_first_of(" []"), std::string::npos) << name;
        EXPECT_TRUE(g_ascii_isalpha(name.front())) << name;
      }
      EXPECT_NE(std::find(use.defined.begin(), use.defined.end(), "PERSON_1"), use.defined.end())
          << "a name that held no surface keeps its form";
    }
    EXPECT_EQ(reread(file.bytes, c.name), f.anonymized_text);
    const ExportQuality quality = check_export(f.source(c.mime), c.format, file);
    EXPECT_EQ(quality.status, kQualityVerified) << nlohmann::json(quality.unresolved_surfaces).dump();
  }

  // A file whose text is anonymized but whose names are not: the check
  // finds the surname alone in each kind of name and names the part.
  struct Left {
    const char* kind;
    ExportFormat format;
    std::string part;
    std::string paragraph;
  };
  // Each row is one kind of name that keeps only the surname, or the full name joined by case, in
  // a file whose text already reads as the placeholder.
  const std::vector<Left> left = {
      {"bookmark", ExportFormat::Docx, "word/document.xml",
       "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Zimtschnecke\"/><w:r><w:t>[PERSON_1]</w:t></w:r></w:p>"},
      {"bookmark joined by case", ExportFormat::Docx, "word/document.xml",
       "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"CV_AnnaZimtschnecke\"/><w:r><w:t>[PERSON_1]</w:t></w:r></w:p>"},
      {"hyperlink anchor", ExportFormat::Docx, "word/document.xml",
       "<w:p><w:hyperlink w:anchor=\"zimtschnecke\"><w:r><w:t>[PERSON_1]</w:t></w:r></w:hyperlink></w:p>"},
      {"bookmark", ExportFormat::Odt, "content.xml", "<text:p><text:bookmark text:name=\"Zimtschnecke\"/>[PERSON_1]</text:p>"},
      {"bookmark start", ExportFormat::Odt, "content.xml",
       "<text:p><text:bookmark-start text:name=\"Zimtschnecke\"/>[PERSON_1]</text:p>"},
      {"bookmark reference", ExportFormat::Odt, "content.xml",
       "<text:p><text:bookmark-ref text:ref-name=\"Zimtschnecke\">[PERSON_1]</text:bookmark-ref></text:p>"},
  };
  for (const Left& l : left) {
    SCOPED_TRACE(l.kind);
    const bool is_docx = l.format == ExportFormat::Docx;
    ExportedFile written;
    // A minimal package per format, holding only the row's paragraph.
    written.bytes = zip_of(
        is_docx ? testing::ZipEntries{{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types "
                                                                "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                                       {"word/document.xml", "<?xml version=\"1.0\"?><w:document " + ns_w +
                                                              "><w:body>" + l.paragraph + "</w:body></w:document>"}}
                : testing::ZipEntries{{"mimetype", kOdtMime},
                                      {"content.xml", "<?xml version=\"1.0\"?><office:document-content " + odt_ns +
                                                          "><office:body><office:text>" + l.paragraph +
                                                          "</office:text></office:body></office:document-content>"}});
    // A fixture with no bytes or text: the check gets only the anonymized text and one
    // replacement.
    Fixture f;
    f.anonymized_text = "[PERSON_1]\n";
    // Surface, placeholder, start 0, end 17 (the full name's length) and type PERSON, in that
    // order.
    f.replacements = {{"Anna Zimtschnecke", "[PERSON_1]", 0, 17, "PERSON"}};
    const ExportQuality quality = check_export(f.source(is_docx ? kDocxMime : kOdtMime), l.format, written);
    // The text matches the anonymized text, so the only place named is the part whose name keeps
    // the surname.
    EXPECT_EQ(quality.unresolved_surfaces, std::vector<std::string>{l.part});
  }
}

// An ODT bibliography mark names the cited work's authors and where it is
// found: its fields lose every replaced value and every part of a replaced
// person's name, and the verdict on a file that keeps one names the element.
TEST(OfficeExport, BibliographyMarksAreAnonymizedAndNamedWhenLeft) {
  const std::string odt_ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
  // The mark names the surname in its identifier, author, title and publisher, and holds the URL;
  // its own text is just [1].
  const std::string mark =
      "<text:bibliography-mark text:identifier=\"Zimtschnecke2020\" text:bibliography-type=\"www\" "
      "text:author=\"Zimtschnecke, Anna\" text:title=\"Tagebuch von Anna Zimtschnecke\" "
      "text:url=\"https://example.org/buch/4711\" text:publisher=\"Verlag Zimtschnecke\">[1]</text:bibliography-mark>";
  const testing::ZipEntries odt = {
      {"mimetype", kOdtMime},
      {"content.xml", "<?xml version=\"1.0\"?><office:document-content " + odt_ns + "><office:body><office:text>"
                      "<text:p>Anna Zimtschnecke schreibt auf https://example.org/buch/4711 " + mark + "</text:p>"
                      "</office:text></office:body></office:document-content>"},
  };
  Fixture f = fixture_of(odt, "letter.odt",
                         {{"Anna Zimtschnecke", "[PERSON_1]"}, {"https://example.org/buch/4711", "[URL_1]"}});
  // URL for the link and PERSON for the name, so only the name's parts are followed into other
  // fields.
  for (Replacement& r : f.replacements) r.pii_type = r.placeholder == "[URL_1]" ? "URL" : "PERSON";
  const ExportedFile file = export_document(f.source(kOdtMime), ExportFormat::Odt);
  const std::string content = zip_entry(file.bytes, "content.xml");
  // The URL's host is searched as well, so the url field must be replaced whole.
  for (const char* gone : {"Zimtschnecke", "Anna", "example.org"}) {
    EXPECT_EQ(content.find(gone), std::string::npos) << gone << ": " << content;
  }
  // The author's surname-comma-given form becomes one placeholder per part, with the comma kept.
  EXPECT_NE(content.find("text:author=\"[PERSON_1], [PERSON_1]\""), std::string::npos) << "replaced, not emptied";
  EXPECT_NE(content.find("text:url=\"[URL_1]\""), std::string::npos) << content;
  // A field that holds no value keeps its content.
  EXPECT_NE(content.find("text:bibliography-type=\"www\""), std::string::npos);
  EXPECT_EQ(check_export(f.source(kOdtMime), ExportFormat::Odt, file).status, kQualityVerified);

  struct Left {
    const char* name;
    std::string attribute;
    std::string value;  // what the mark keeps there
  };
  // Two marks the export would not leave: the author given as the surname alone with an initial,
  // and the URL as it was.
  for (const Left& left : {Left{"the surname alone", "text:author", "Zimtschnecke, A."},
                           Left{"the confirmed URL", "text:url", "https://example.org/buch/4711"}}) {
    SCOPED_TRACE(left.name);
    std::string kept = content;
    // begin is the first character of the value: past the attribute name, the equals sign and the
    // opening quote.
    const std::size_t begin = kept.find(left.attribute + "=\"") + left.attribute.size() + 2;
    // Replaces up to the closing quote, so only this one value changes in the exported content.
    kept.replace(begin, kept.find('"', begin) - begin, left.value);
    ExportedFile written;
    // A package with only mimetype and the edited content.
    written.bytes = zip_of({{"mimetype", kOdtMime}, {"content.xml", kept}});
    const ExportQuality quality = check_export(f.source(kOdtMime), ExportFormat::Odt, written);
    EXPECT_EQ(quality.status, kQualityUnverified) << kept;
    const auto& named = quality.unresolved_surfaces;
    // The verdict names the part together with the element, not with the attribute.
    EXPECT_NE(std::find(named.begin(), named.end(), "content.xml text:bibliography-mark"), named.end())
        << nlohmann::json(named).dump();
  }
}

TEST(OfficeExport, DamagedPackageFailsWithAnError) {
  Fixture f;
  // Bytes that begin like a ZIP entry but are no package; the fixture's other fields stay empty.
  f.bytes = "PK\x03\x04 not really a package";
  // The export throws ExportFailure rather than returning a file.
  EXPECT_THROW(export_document(f.source(kDocxMime), ExportFormat::Docx), ExportFailure);
}

}  // namespace
}  // namespace veskor::backend::exporting
