#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "export/exporter.hpp"
#include "export/pdf/kept_pages.hpp"
#include "export/pdf/page_geometry.hpp"
#include "export/pdf/page_words.hpp"
#include "export/pdf/raw_parts.hpp"
#include "export/pdf/writer.hpp"
#include "export/text_similarity.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"
#include "support/pdf_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

std::string letter(int lines, const std::string& name) {
  std::string text = "Sehr geehrte Frau " + name + ",\n\n";
  for (int i = 1; i <= lines; ++i) {
    text += "Zeile " + std::to_string(i) + ": Gr\u00fc\u00dfe an " + name + " aus der Stra\u00dfe am Markt, "
            "mit einem Satz, der lang genug ist, um auf der Seite umbrochen zu werden.\n";
  }
  return text;
}

TEST(PdfExport, TheTextIsSetOnA4PagesAndReadsBack) {
  const std::string text = letter(120, "[PERSON_1]");
  const std::string pdf = pdf_from_text(text);
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const auto read = extraction::extract(pdf, "out.pdf", "");
  ASSERT_TRUE(read.ok()) << read.error().detail;
  EXPECT_GE(read.document().page_count.value_or(0), 3);
  const std::string& reread = read.document().text;
  EXPECT_NE(reread.find("Sehr geehrte Frau [PERSON_1],"), std::string::npos);
  EXPECT_NE(reread.find("Zeile 120: Gr\u00fc\u00dfe an [PERSON_1]"), std::string::npos);
}

TEST(PdfExport, ExportIsMarkedAdjustedAndVerifiedOnlyWithoutTheSurface) {
  const std::string original = letter(3, "Erika Musterfrau");
  const std::string result = letter(3, "[PERSON_1]");
  ExportSource source;
  source.mime_type = "application/pdf";
  source.document_text = original;
  source.anonymized_text = result;
  source.replacements = {{"Erika Musterfrau", "[PERSON_1]", 18, 34}};
  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  EXPECT_TRUE(file.layout_adjusted);
  EXPECT_EQ(file.content_type, "application/pdf");
  EXPECT_EQ(check_export(source, ExportFormat::Pdf, file).status, kQualityVerified);

  // A line break that falls inside the name still counts as the name.
  ExportedFile leaked;
  leaked.bytes = pdf_from_text("Gr\u00fc\u00dfe an ERIKA\nMUSTERFRAU\n");
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, leaked);
  EXPECT_EQ(quality.status, kQualityUnverified);
  // The page's content shows it too, once its strings are decoded.
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"document text", "page 1"}));
}

// Text in scripts DejaVu lacks is set in fallback fonts and reads back as
// itself, not as boxes; the check compares what reads back with the text.
TEST(PdfExport, OtherScriptsReadBackAndADifferingTextIsUnverified) {
  const std::string text =
      "\u5c71\u7530\u592a\u90ce\u69d8\u3001\u6771\u4eac\u90fd\u6e2f\u533a\n"      // Japanese
      "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd\n"                            // Hebrew
      "\u0627\u0631\u062f\u0648 \u0632\u0628\u0627\u0646 \u0645\u06cc\u06ba\n"       // Urdu
      "Gr\u00fc\u00dfe an [PERSON_1]\n";
  ExportSource source;
  source.mime_type = "text/plain";
  source.document_text = text;
  source.anonymized_text = text;
  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  const auto read = extraction::extract(file.bytes, "out.pdf", "");
  ASSERT_TRUE(read.ok()) << read.error().detail;
  EXPECT_GE(text_similarity(read.document().text, text), kPdfMinSimilarity) << read.document().text;
  EXPECT_EQ(check_export(source, ExportFormat::Pdf, file).status, kQualityVerified);

  ExportedFile other;
  other.bytes = pdf_from_text("Gr\u00fc\u00dfe an [PERSON_1]\n");
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, other);
  EXPECT_EQ(quality.status, kQualityUnverified);
  EXPECT_NE(std::find(quality.warning_codes.begin(), quality.warning_codes.end(), kWarnTextDiffers),
            quality.warning_codes.end());
}

TEST(PdfExport, ThePageSizeAndMarginsOfASourcePdfAreKept) {
  // Letter-sized pages with the text 90 points from the left edge.
  PageGeometry letter_page;
  letter_page.width = 612;
  letter_page.height = 792;
  letter_page.margin_left = 90;
  letter_page.margin_top = 72;
  const std::string original_text = letter(60, "Erika Musterfrau");
  const std::string source_pdf = pdf_from_text(original_text, letter_page);
  const PageGeometry read = page_geometry_of_pdf(source_pdf);
  EXPECT_DOUBLE_EQ(read.width, 612);
  EXPECT_DOUBLE_EQ(read.height, 792);
  EXPECT_NEAR(read.margin_left, 90, 3);
  EXPECT_NEAR(read.margin_top, 72, 12);

  ExportSource source;
  source.original_bytes = source_pdf;
  source.mime_type = "application/pdf";
  source.document_text = original_text;
  const std::string result = letter(60, "[PERSON_1]");
  source.anonymized_text = result;
  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  const PageGeometry exported = page_geometry_of_pdf(file.bytes);
  EXPECT_DOUBLE_EQ(exported.width, 612);
  EXPECT_DOUBLE_EQ(exported.height, 792);
  EXPECT_NEAR(exported.margin_left, 90, 3);

  // What is no PDF gives A4 with 2 cm margins.
  const PageGeometry fallback = page_geometry_of_pdf("not a pdf");
  EXPECT_NEAR(fallback.width, 595.3, 0.1);
  EXPECT_NEAR(fallback.margin_left, 56.7, 0.1);
}

TEST(PdfExport, EmptyTextStillMakesAPage) {
  const auto read = extraction::extract(pdf_from_text(""), "out.pdf", "");
  // A page without text reads as a scan; what matters is a valid one-page PDF.
  if (read.ok()) EXPECT_EQ(read.document().page_count.value_or(0), 1);
  else EXPECT_EQ(read.error().code, extraction::kScannedDocument);
}

// ---- a PDF source keeps its pages ------------------------------------------

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The source as the export gets it: the text read from the PDF, every
// occurrence of `value` replaced by `placeholder`.
struct PdfSource {
  std::string bytes, text;
  testing::ReplacedPlaces replaced;
  ExportSource source() const {
    return {bytes, "source.pdf", "application/pdf", text, replaced.anonymized, replaced.replacements};
  }
};

PdfSource pdf_source(std::string bytes, const std::string& value, const std::string& placeholder) {
  PdfSource out;
  out.bytes = std::move(bytes);
  const auto read = extraction::extract(out.bytes, "source.pdf", "application/pdf");
  EXPECT_TRUE(read.ok());
  if (!read.ok()) return out;
  out.text = read.document().text;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (std::size_t at = out.text.find(value); at != std::string::npos; at = out.text.find(value, at + 1)) {
    places.emplace_back(at, at + value.size());
  }
  EXPECT_FALSE(places.empty()) << value;
  out.replaced = testing::replace_places(out.text, places, placeholder);
  return out;
}

std::vector<std::string> letter_lines(int count) {
  std::vector<std::string> lines{"Sehr geehrte Frau Erika Musterfrau,"};
  for (int i = 1; i < count; ++i) {
    lines.push_back("Zeile " + std::to_string(i) + (i % 3 == 0 ? ": Gruesse an Erika Musterfrau heute." : ": ohne Namen."));
  }
  return lines;
}

struct KeptCase {
  const char* name;
  std::vector<testing::FixturePage> pages;
  std::size_t pictures;
};

class PdfKeptPages : public ::testing::TestWithParam<KeptCase> {};

TEST_P(PdfKeptPages, PagesPicturesAndPlacesStayAndNoValueRemains) {
  const KeptCase& c = GetParam();
  const PdfSource in = pdf_source(testing::fixture_pdf(c.pages), "Erika Musterfrau", "[PERSON_1]");
  const ExportSource source = in.source();
  const ExportedFile file = export_document(source, ExportFormat::Pdf);

  EXPECT_EQ(testing::shown_pages(file.bytes), testing::shown_pages(in.bytes));
  ASSERT_EQ(testing::shown_pages(file.bytes).size(), c.pages.size());
  RawParts parts;
  read_pdf_objects(file.bytes, parts);
  EXPECT_EQ(parts.pictures.size(), c.pictures);
  EXPECT_TRUE(parts.unreadable.empty());

  const auto read = extraction::extract(file.bytes, "out.pdf", "application/pdf");
  ASSERT_TRUE(read.ok());
  const std::string again = read.document().text;
  EXPECT_EQ(lower(again).find("musterfrau"), std::string::npos) << again;
  EXPECT_NE(again.find("Sehr geehrte Frau [PERSON_1],"), std::string::npos) << again;
  EXPECT_NE(again.find("Zeile 3: Gruesse an [PERSON_1] heute."), std::string::npos) << again;
  EXPECT_GE(text_similarity(again, in.replaced.anonymized), kPdfMinSimilarity) << again;
  EXPECT_EQ(lower(testing::qdf_text(file.bytes)).find("musterfrau"), std::string::npos);

  // The text stays where it stood: the first line's words start where they did.
  const std::vector<PageWords> before = pdf_page_words(in.bytes);
  const std::vector<PageWords> after = pdf_page_words(file.bytes);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t p = 0; p < before.size(); ++p) {
    ASSERT_FALSE(after[p].words.empty());
    EXPECT_NEAR(after[p].words.front().left, before[p].words.front().left, 1.5) << "page " << p + 1;
    EXPECT_NEAR(after[p].words.front().top, before[p].words.front().top, 1.5) << "page " << p + 1;
  }

  const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
  EXPECT_EQ(quality.verified(), c.pictures == 0);
  for (const std::string& picture : parts.pictures) {
    EXPECT_NE(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), picture),
              quality.unresolved_surfaces.end())
        << picture;
  }
  for (const std::string& part : quality.unresolved_surfaces) EXPECT_NE(part.find("picture"), std::string::npos) << part;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfKeptPages,
    ::testing::Values(
        KeptCase{"LetterOnePage", {{612, 792, letter_lines(8)}}, 0},
        KeptCase{"A4WithPictures",
                 {{595.276, 841.89, letter_lines(6), false, true}, {595.276, 841.89, letter_lines(4), false, true}},
                 2},
        KeptCase{"TwoColumns", {{612, 792, letter_lines(12), true}}, 0},
        KeptCase{"RotatedPage", {{612, 792, letter_lines(5)}, {612, 792, letter_lines(5), false, false, 1}}, 0},
        KeptCase{"MixedSizes", {{612, 792, letter_lines(4)}, {419.53, 595.28, letter_lines(4), false, true, 3}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages without a replaced value are carried over as they were.
TEST(PdfKeptPagesAlone, APageWithoutAValueKeepsItsContent) {
  testing::FixturePage plain{612, 792, {"Nur Text ohne Namen.", "Noch eine Zeile."}};
  const PdfSource in = pdf_source(testing::fixture_pdf({{612, 792, letter_lines(4)}, plain}), "Erika Musterfrau", "[PERSON_1]");
  const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
  const std::vector<PageWords> after = pdf_page_words(file.bytes);
  ASSERT_EQ(after.size(), 2u);
  const std::vector<PageWords> before = pdf_page_words(in.bytes);
  ASSERT_EQ(after[1].words.size(), before[1].words.size());
  for (std::size_t i = 0; i < before[1].words.size(); ++i) {
    EXPECT_EQ(after[1].words[i].text, before[1].words[i].text);
    EXPECT_DOUBLE_EQ(after[1].words[i].right, before[1].words[i].right);
  }
}

// Values outside the pages' text: document information, outline, link
// targets, form fields, metadata and an embedded file.
TEST(PdfKeptPagesAlone, NoValueRemainsOutsideThePagesText) {
  std::string drawn;
  {
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(testing::append_fixture_bytes, &drawn, 612, 792);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, "Erika Musterfrau");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Brief an Erika Musterfrau");
    cairo_t* cr = cairo_create(surface);
    cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, "Erika Musterfrau", "page=1", CAIRO_PDF_OUTLINE_FLAG_OPEN);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "uri='https://example.org/profil?name=Erika%20Musterfrau'");
    cairo_move_to(cr, 60, 90);
    cairo_show_text(cr, "Profil von Erika Musterfrau");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
  }
  // Metadata, a form field and an embedded file, added with qpdf.
  std::string bytes;
  {
    QPDF q;
    q.processMemoryFile("drawn", drawn.data(), drawn.size());
    QPDFObjectHandle root = q.getRoot();
    root.replaceKey("/Metadata", q.newStream("<x:xmpmeta><dc:creator>Erika Musterfrau</dc:creator></x:xmpmeta>"));
    root.getKey("/Metadata").getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /FT /Tx /T (Name) /V (Erika Musterfrau) /Type /Annot /Subtype /Widget /Rect [60 600 300 620] >>"));
    QPDFPageDocumentHelper(q).getAllPages().front().getObjectHandle().getKey("/Annots").appendItem(field);
    root.replaceKey("/AcroForm", QPDFObjectHandle::parse("<< /Fields [] >>"));
    root.getKey("/AcroForm").getKey("/Fields").appendItem(field);
    QPDFObjectHandle file = q.newStream("Anhang fuer Erika Musterfrau");
    file.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/EmbeddedFile"));
    QPDFObjectHandle spec = QPDFObjectHandle::parse("<< /Type /Filespec /F (anhang.txt) /EF << >> >>");
    spec.getKey("/EF").replaceKey("/F", file);
    QPDFObjectHandle names = QPDFObjectHandle::parse("<< /EmbeddedFiles << /Names [ (anhang.txt) ] >> >>");
    names.getKey("/EmbeddedFiles").getKey("/Names").appendItem(q.makeIndirectObject(spec));
    root.replaceKey("/Names", names);
    Pl_String sink("source", nullptr, bytes);
    QPDFWriter writer(q);
    writer.setOutputPipeline(&sink);
    writer.write();
  }
  const PdfSource in = pdf_source(bytes, "Erika Musterfrau", "[PERSON_1]");
  // The source leaks in every place the check reads.
  ExportedFile unchanged;
  unchanged.bytes = bytes;
  const ExportQuality leaking = check_export(in.source(), ExportFormat::Pdf, unchanged);
  EXPECT_FALSE(leaking.verified());
  for (const char* part : {"document text", "PDF properties", "page 1", "PDF objects"}) {
    EXPECT_NE(std::find(leaking.unresolved_surfaces.begin(), leaking.unresolved_surfaces.end(), part),
              leaking.unresolved_surfaces.end())
        << part;
  }

  const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
  const std::string qdf = lower(testing::qdf_text(file.bytes));
  EXPECT_EQ(qdf.find("musterfrau"), std::string::npos);
  EXPECT_NE(qdf.find("[person_1]"), std::string::npos);
  const ExportQuality quality = check_export(in.source(), ExportFormat::Pdf, file);
  EXPECT_FALSE(quality.verified());
  EXPECT_EQ(quality.unresolved_surfaces, std::vector<std::string>{"embedded files (left out)"});
  EXPECT_EQ(std::count(quality.warning_codes.begin(), quality.warning_codes.end(), kWarnSurfaceRemains), 0);
}

// Text used as a clipping path cannot be taken out without changing what
// the page shows: that page is set anew and named.
TEST(PdfKeptPagesAlone, APageThatCannotBeKeptIsSetAnewAndNamed) {
  std::string bytes;
  {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", q.makeIndirectObject(font));
    page.replaceKey("/Contents", q.newStream("BT /F1 14 Tf 4 Tr 72 700 Td (Erika Musterfrau schreibt) Tj ET "
                                             "0 0 1 rg 0 0 612 792 re f"));
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
    Pl_String sink("source", nullptr, bytes);
    QPDFWriter writer(q);
    writer.setOutputPipeline(&sink);
    writer.write();
  }
  const PdfSource in = pdf_source(bytes, "Erika Musterfrau", "[PERSON_1]");
  const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
  EXPECT_EQ(testing::shown_pages(file.bytes), testing::shown_pages(bytes));
  EXPECT_EQ(lower(testing::qdf_text(file.bytes)).find("musterfrau"), std::string::npos);
  const ExportQuality quality = check_export(in.source(), ExportFormat::Pdf, file);
  EXPECT_FALSE(quality.verified());
  ASSERT_EQ(quality.unresolved_surfaces.size(), 1u);
  EXPECT_EQ(quality.unresolved_surfaces.front().rfind("page 1 (set anew", 0), 0u) << quality.unresolved_surfaces.front();

  // What qpdf cannot open at all is set anew as a whole, and said so.
  ExportSource broken = in.source();
  const std::string damaged = "%PDF-1.4\n" + std::string(200, 'x');
  broken.original_bytes = damaged;
  const ExportedFile anew = export_document(broken, ExportFormat::Pdf);
  const ExportQuality anew_quality = check_export(broken, ExportFormat::Pdf, anew);
  EXPECT_FALSE(anew_quality.verified());
  EXPECT_NE(std::find(anew_quality.unresolved_surfaces.begin(), anew_quality.unresolved_surfaces.end(),
                      std::string(kPdfPagesSetAnew)),
            anew_quality.unresolved_surfaces.end());
}

}  // namespace
}  // namespace veskor::backend::exporting
