#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <functional>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/pdf/kept_pages.hpp"
#include "export/pdf/page_geometry.hpp"
#include "export/pdf/page_words.hpp"
#include "export/pdf/raw_parts.hpp"
#include "export/pdf/writer.hpp"
#include "export/text_decoding.hpp"
#include "export/text_similarity.hpp"
#include "export/value_matcher.hpp"
#include "extraction/extract.hpp"
#include "support/document_fixtures.hpp"
#include "support/export_fixtures.hpp"
#include "support/hand_pdf.hpp"
#include "support/pdf_fixtures.hpp"
#include "support/pdf_source.hpp"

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
  // Named by its page and what remains; the page's content shows it too,
  // once its strings are decoded.
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"pages: text differs from the anonymized text",
                                                                    "page 1: text not removed", "page 1"}));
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
using testing::PdfSource;
using testing::pdf_source;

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
  // A placeholder shorter than its value is set at its own width: what
  // followed the value on its line may read apart from it.
  EXPECT_NE(again.find("Sehr geehrte Frau [PERSON_1]"), std::string::npos) << again;
  EXPECT_NE(again.find("Zeile 3: Gruesse an [PERSON_1]"), std::string::npos) << again;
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
    bytes = testing::written_pdf(q);
  }
  const PdfSource in = pdf_source(bytes, "Erika Musterfrau", "[PERSON_1]");
  // The source leaks in every place the check reads.
  ExportedFile unchanged;
  unchanged.bytes = bytes;
  const ExportQuality leaking = check_export(in.source(), ExportFormat::Pdf, unchanged);
  EXPECT_FALSE(leaking.verified());
  for (const char* part : {"page 1: text not removed", "PDF properties", "page 1", "PDF objects"}) {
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
    bytes = testing::written_pdf(q);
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

// ---- a changed page is edited, not redrawn ---------------------------------

using testing::hand_pdf;

// Text as two-byte codes (each character's own code point), in hex.
std::string two_byte(const std::u32string& text) {
  std::string out = "<";
  char digits[8];
  for (char32_t c : text) {
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    out += digits;
  }
  return out + ">";
}

constexpr const char* kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// A font of the given kind as object 5 (and what it needs from object 6 on).
std::vector<std::string> font_objects(const std::string& kind) {
  if (kind == "widths") {
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += c == 32 ? "250 " : "540 ";
    return {"<< /Type /Font /Subtype /TrueType /BaseFont /Georgia /FirstChar 32 /LastChar 126 /Widths [" + widths +
            "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
            "<< /Type /FontDescriptor /FontName /Georgia /Flags 34 /FontBBox [0 -220 1000 910] /ItalicAngle 0 "
            "/Ascent 910 /Descent -220 /CapHeight 700 /StemV 80 >>"};
  }
  if (kind == "times") return {"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"};
  if (kind == "cid") {
    return {"<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [6 0 R] "
            "/ToUnicode 8 0 R >>",
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) /Ordering "
            "(Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 560 /W [32 [278] 1488 1514 620 64256 64262 560] >>",
            "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [-660 -210 2000 1000] /ItalicAngle 0 "
            "/Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >>",
            "stream:|/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def\n"
            "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
            "3 beginbfrange <0020> <007E> <0020> <05D0> <05EA> <05D0> <FB00> <FB06> <FB00> endbfrange\n"
            "endcmap end end"};
  }
  if (kind == "type3") {
    std::string procs, widths, names;
    for (int c = 33; c <= 126; ++c) {
      const std::string name = std::string(1, static_cast<char>(c));
      if (!std::isalpha(c)) continue;
      procs += "/" + name + " 6 0 R ";
      names += std::to_string(c) + " /" + name + " ";
    }
    for (int c = 32; c <= 126; ++c) widths += c == 32 ? "300 " : "560 ";
    return {"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 560 700] "
            "/Resources << >> /CharProcs << " + procs + "/space 7 0 R >> /Encoding << /Type /Encoding /Differences [32 "
            "/space " + names + "] >> /FirstChar 32 /LastChar 126 /Widths [" + widths + "] >>",
            "stream:|560 0 40 0 520 700 d1 40 0 480 700 re f", "stream:|300 0 d0"};
  }
  if (kind == "ligature") {
    return {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding /BaseEncoding "
            "/WinAnsiEncoding /Differences [1 /fi] >> >>"};
  }
  return {kHelvetica};
}

struct EditCase {
  const char* name;
  const char* font;      // the kind of font (font_objects)
  std::string content;   // the page's content; the font is /F1
  std::string value;     // the replaced value as the text reads it
  bool picture = false;  // an image /Im1 as object 5 + fonts
};

// How many fonts the pages' resources (and their forms') hold directly
// rather than as objects of their own: readers such as pdffonts expect
// every font to be an indirect object.
int direct_fonts(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("pdf", pdf.data(), pdf.size());
  int direct = 0;
  std::function<void(QPDFObjectHandle, int)> count = [&](QPDFObjectHandle resources, int depth) {
    if (!resources.isDictionary() || depth > 8) return;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (fonts.isDictionary()) {
      for (const std::string& key : fonts.getKeys()) direct += !fonts.getKey(key).isIndirect();
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(key);
      if (x.isFormXObject()) count(x.getDict().getKey("/Resources"), depth + 1);
    }
  };
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    count(page.getAttribute("/Resources", false), 0);
  }
  return direct;
}

// The words of a PDF's first page with their boxes and fonts.
struct ReadWord {
  std::string text, font;
  poppler::rectf box;
};

std::vector<ReadWord> read_words(const std::string& pdf) {
  std::vector<ReadWord> out;
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!doc || doc->pages() < 1) return out;
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
    const poppler::byte_array utf8 = box.text().to_utf8();
    out.push_back({std::string(utf8.begin(), utf8.end()), box.get_font_name(), box.bbox()});
  }
  return out;
}

std::string page_content(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("pdf", pdf.data(), pdf.size());
  std::string out;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    Pl_String sink("content", nullptr, out);
    page.pipeContents(&sink);
  }
  return out;
}

bool near_box(const poppler::rectf& a, const poppler::rectf& b, double tolerance) {
  return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
         std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

bool inside(const poppler::rectf& inner, double x0, double y0, double x1, double y1, double tolerance) {
  return inner.left() >= x0 - tolerance && inner.right() <= x1 + tolerance && inner.top() >= y0 - tolerance &&
         inner.bottom() <= y1 + tolerance;
}

// Whether a word read from the source is (a piece of) the value; right to
// left script reads from the page in the order it is seen.
bool part_of_value(const std::string& word, const std::string& value) {
  std::string bare;
  for (char c : word) {
    if (c != ',' && c != '.' && c != ':') bare += c;
  }
  if (bare.empty()) return false;
  gchar* reversed = g_utf8_strreverse(bare.data(), static_cast<gssize>(bare.size()));
  const bool seen_reversed = value.find(reversed) != std::string::npos;
  g_free(reversed);
  return seen_reversed || value.find(bare) != std::string::npos;
}

class PdfEditedPages : public ::testing::TestWithParam<EditCase> {};

TEST_P(PdfEditedPages, OnlyTheValueGoesAndItsPlaceholderTakesItsRoom) {
  const EditCase& c = GetParam();
  std::vector<std::string> objects;
  std::string resources = "<< /Font << /F1 5 0 R >> >>";
  if (c.picture) {
    objects.push_back("stream:/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8|\x40\xc0\xc0\x40");
    resources = "<< /Font << /F1 6 0 R >> /XObject << /Im1 5 0 R >> >>";
  }
  std::vector<std::string> fonts = font_objects(c.font);
  if (c.picture) {
    // The font's own references move one object on.
    for (std::string& f : fonts) {
      for (int n = 9; n >= 5; --n) {
        const std::string from = " " + std::to_string(n) + " 0 R", to = " " + std::to_string(n + 1) + " 0 R";
        for (std::size_t at = f.find(from); at != std::string::npos; at = f.find(from, at + to.size())) f.replace(at, from.size(), to);
      }
    }
  }
  objects.insert(objects.end(), fonts.begin(), fonts.end());
  const std::string bytes = hand_pdf(resources, c.content, objects);
  const PdfSource in = pdf_source(bytes, c.value, "[PERSON_1]");
  ASSERT_FALSE(in.replaced.replacements.empty()) << in.text;
  const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);

  // The page is edited: nothing named, nothing set or drawn anew.
  EXPECT_TRUE(file.unresolved_surfaces.empty()) << file.unresolved_surfaces.front();

  // The value is gone from the re-read text and from every decoded stream.
  const auto read = extraction::extract(file.bytes, "out.pdf", "application/pdf");
  ASSERT_TRUE(read.ok());
  const std::string again = read.document().text;
  EXPECT_EQ(again.find(c.value), std::string::npos) << again;
  EXPECT_NE(again.find("[PERSON_1]"), std::string::npos) << again;
  const std::string qdf = testing::qdf_text(file.bytes);
  EXPECT_EQ(qdf.find(c.value), std::string::npos);
  // The page's own fonts still show its text: their Tf operators stand as they were.
  const std::string content = page_content(file.bytes);
  EXPECT_NE(content.find("/F1 "), std::string::npos) << content;

  // Every other word stays at its box, in its font; the placeholder reads
  // whole inside the value's box.
  const std::vector<ReadWord> before = read_words(bytes);
  const std::vector<ReadWord> after = read_words(file.bytes);
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  int kept = 0;
  for (const ReadWord& word : before) {
    if (part_of_value(word.text, c.value)) {
      x0 = std::min(x0, word.box.left());
      y0 = std::min(y0, word.box.top());
      x1 = std::max(x1, word.box.right());
      y1 = std::max(y1, word.box.bottom());
      continue;
    }
    const bool found = std::any_of(after.begin(), after.end(), [&](const ReadWord& w) {
      return w.text == word.text && w.font == word.font && near_box(w.box, word.box, 1.0);
    });
    EXPECT_TRUE(found) << word.text << " (" << word.font << ") moved or changed its font";
    kept += found;
  }
  EXPECT_GT(kept, 0);
  const auto placeholder = std::find_if(after.begin(), after.end(), [](const ReadWord& w) {
    return w.text.find("[PERSON_1]") != std::string::npos;
  });
  ASSERT_NE(placeholder, after.end()) << again;
  EXPECT_EQ(direct_fonts(file.bytes), 0) << "a font of the page is not an object of its own";
  EXPECT_TRUE(inside(placeholder->box, x0, y0, x1, y1, 1.5))
      << placeholder->box.left() << "," << placeholder->box.top() << " - " << placeholder->box.right() << ","
      << placeholder->box.bottom() << " outside " << x0 << "," << y0 << " - " << x1 << "," << y1;
}

const std::string kLine = "(Sehr geehrte Frau Erika Musterfrau, wir gruessen Sie.) Tj";

INSTANTIATE_TEST_SUITE_P(
    Drawn, PdfEditedPages,
    ::testing::Values(
        EditCase{"SimpleFontWithWidths", "widths", "BT /F1 11 Tf 20 150 Td " + kLine + " ET", "Erika Musterfrau"},
        EditCase{"StandardFontWithoutWidths", "times", "BT /F1 12 Tf 20 150 Td " + kLine + " ET", "Erika Musterfrau"},
        EditCase{"CidFont", "cid",
                 "BT /F1 12 Tf 20 150 Td " + two_byte(U"Sehr geehrte Frau Erika Musterfrau, wir gruessen Sie.") +
                     " Tj ET",
                 "Erika Musterfrau"},
        EditCase{"Type3Font", "type3", "BT /F1 10 Tf 20 150 Td (Sehr geehrte Frau Erika Musterfrau schreibt) Tj ET",
                 "Erika Musterfrau"},
        EditCase{"KernedTJ", "helvetica",
                 "BT /F1 12 Tf 20 150 Td [(Sehr geehrte Frau E) 30 (rika Mus) -40 (terfrau, wir gr) 25 "
                 "(uessen Sie.)] TJ ET",
                 "Erika Musterfrau"},
        EditCase{"RotatedTextMatrix", "helvetica", "BT /F1 11 Tf 0 1 -1 0 200 10 Tm " + kLine + " ET",
                 "Erika Musterfrau"},
        EditCase{"SkewedTextMatrix", "helvetica", "BT /F1 12 Tf 1 0 0.3 1 20 100 Tm " + kLine + " ET",
                 "Erika Musterfrau"},
        EditCase{"InvisibleOverAPicture", "helvetica",
                 "q 360 0 0 160 20 20 cm /Im1 Do Q BT 3 Tr /F1 12 Tf 20 150 Td " + kLine + " ET", "Erika Musterfrau",
                 true},
        EditCase{"SplitAcrossTwoShows", "helvetica",
                 "BT /F1 12 Tf 20 150 Td (Sehr geehrte Frau Erika Muster) Tj (frau, wir gruessen Sie.) Tj ET",
                 "Erika Musterfrau"},
        EditCase{"Ligature", "ligature", "BT /F1 12 Tf 20 150 Td (Sehr geehrte Frau Erika La\\001te, wir gruessen Sie.) Tj ET",
                 "Erika Lafite"},
        EditCase{"LigatureReadAsOneCharacter", "cid",
                 "BT /F1 12 Tf 20 150 Td " + two_byte(U"Sehr geehrte Frau Erika La\ufb01te, wir gruessen Sie.") +
                     " Tj ET",
                 "Erika La\ufb01te"},
        EditCase{"RightToLeft", "cid",
                 // Drawn left to right as it is seen: "Shalom Sara Cohen" in Hebrew read from the right.
                 "BT /F1 14 Tf 20 150 Td " + two_byte(U"\u05df\u05d4\u05db \u05d4\u05e8\u05e9 \u05dd\u05d5\u05dc\u05e9") +
                     " Tj 0 -30 Td " + two_byte(U"Shalom") + " Tj ET",
                 "\u05e9\u05e8\u05d4 \u05db\u05d4\u05df"}),
    [](const auto& info) { return std::string(info.param.name); });

// The page's words joined by spaces, spaces around.
std::string words_of(const std::string& pdf) {
  const std::vector<PageWords> pages = pdf_page_words(pdf);
  std::string out = " ";
  for (const PageWord& w : pages.front().words) out += w.text + " ";
  return out;
}

// A form's value that the text reads glued to its label ("choicemy_date3")
// is replaced in place: the page draws it from the field's appearance, the
// label from the page. Where the same letters run on inside a word one
// stream draws ("dummy_date3rd"), they stay.
TEST(PdfEditedPagesAlone, AValueTheTextGluesToItsLabelIsReplacedInPlace) {
  const std::string appearance =
      "stream:/Type /XObject /Subtype /Form /BBox [0 0 80 14] /Resources << /Font << /Helv 5 0 R >> >>|"
      "/Tx BMC BT /Helv 10 Tf 1.13 3.5 Td (my_date3) Tj ET EMC";
  const std::string glued = hand_pdf(
      "<< /Font << /F1 5 0 R >> >>", "0 0 1 RG 20 130 m 380 130 l S BT /F1 10 Tf 20 150 Td (Your 3rd choice) Tj ET",
      {kHelvetica, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (date) /Rect [88.9 146.5 168.9 160.5] /AP << /N 7 0 R >> /F 4 >>",
       appearance},
      "/Annots [6 0 R]");
  ASSERT_NE(words_of(glued).find(" choicemy_date3 "), std::string::npos) << words_of(glued);
  const std::string one_stream = hand_pdf(
      "<< /Font << /F1 5 0 R >> >>", "BT /F1 10 Tf 20 150 Td (Date: my_date3) Tj 0 -20 Td (Note: dummy_date3rd) Tj ET",
      {kHelvetica});

  struct Row {
    const std::string& bytes;
    const char* words_after;  // as the page's words read after the export
  };
  for (const Row& row : {Row{glued, " choice[DATE_1] "}, Row{one_stream, " Date: [DATE_1] Note: dummy_date3rd "}}) {
    const PdfSource in = pdf_source(row.bytes, "my_date3", "[DATE_1]");
    const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
    EXPECT_TRUE(file.unresolved_surfaces.empty());
    EXPECT_NE(words_of(file.bytes).find(row.words_after), std::string::npos) << words_of(file.bytes);
    EXPECT_EQ(words_of(file.bytes).find(" my_date3"), std::string::npos) << words_of(file.bytes);
    EXPECT_EQ(testing::qdf_text(file.bytes).find("(my_date3)"), std::string::npos);
    if (&row.bytes == &glued) {
      // The page's own drawing and text stay as written.
      EXPECT_EQ(page_content(file.bytes), page_content(row.bytes));
    }
  }
}

// A placeholder longer than the value that ends its line takes the room
// its text block leaves after the value, as far as the lines around it run
// on, at the value's size; where those lines end with the value (a column
// beside it past a gutter), it is condensed and set smaller (down to 40 %),
// and stays out of the column.
TEST(PdfEditedPagesAlone, APlaceholderAtALinesEndTakesItsTextBlocksRoom) {
  struct Row {
    const char* name;
    std::string content;
    double least_size;   // the placeholder's height over the value's, at least
    double column_left;  // where a column beside the block begins (the page's width: none)
  };
  const std::vector<Row> rows = {
      {"in a paragraph",
       "BT /F1 10 Tf 12 TL 20 150 Td (Die Zahlung ist heute bei der Bank eingegangen, wie vereinbart.) Tj T* "
       "(Betrag: $5) Tj T* (Die Quittung folgt mit der naechsten Post an Sie, wie immer.) Tj ET",
       0.99, 400},
      {"beside a column",
       "BT /F1 10 Tf 12 TL 20 150 Td (Summe:) Tj T* (Betrag: $5) Tj T* (Rest: 0) Tj ET "
       "BT /F1 10 Tf 12 TL 140 150 Td (Spalte zwei hier) Tj T* T* (und weiter unten) Tj ET",
       0.4, 140},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = hand_pdf("<< /Font << /F1 5 0 R >> >>", row.content, {kHelvetica});
    const PdfSource in = pdf_source(bytes, "$5", "[MONETARY_VALUE_2]");
    const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
    EXPECT_TRUE(file.unresolved_surfaces.empty());
    const std::vector<ReadWord> before = read_words(bytes), after = read_words(file.bytes);
    const auto value = std::find_if(before.begin(), before.end(), [](const ReadWord& w) { return w.text == "$5"; });
    const auto placeholder = std::find_if(after.begin(), after.end(), [](const ReadWord& w) {
      return w.text == "[MONETARY_VALUE_2]";
    });
    ASSERT_NE(value, before.end());
    ASSERT_NE(placeholder, after.end()) << words_of(file.bytes);
    EXPECT_GE(placeholder->box.height(), row.least_size * value->box.height() - 0.01);
    // Clear of the column beside and of every other word; where it fits,
    // no further right than the block's lines run.
    double block_right = 0;
    for (const ReadWord& w : before) {
      if (w.box.left() < row.column_left) block_right = std::max(block_right, w.box.right());
    }
    EXPECT_LT(placeholder->box.right(), row.column_left);
    if (row.least_size > 0.9) EXPECT_LE(placeholder->box.right(), block_right + 1);
    for (const ReadWord& w : after) {
      if (&w == &*placeholder) continue;
      const bool overlaps = w.box.left() < placeholder->box.right() && placeholder->box.left() < w.box.right() &&
                            w.box.top() < placeholder->box.bottom() && placeholder->box.top() < w.box.bottom();
      EXPECT_FALSE(overlaps) << w.text;
    }
  }
}

// A page whose glyphs cannot be placed has its text drawn anew (a font
// without widths) or, where its text cannot even be taken out (a content
// stream that does not read), is set anew; either way it is named.
TEST(PdfEditedPagesAlone, APageWhoseGlyphsCannotBePlacedIsDrawnAnewAndNamed) {
  const std::string no_widths = hand_pdf("<< /Font << /F1 5 0 R >> >>", "BT /F1 12 Tf 20 150 Td " + kLine + " ET",
                                         {"<< /Type /Font /Subtype /TrueType /BaseFont /Georgia >>"});
  const std::string unreadable = hand_pdf("<< /Font << /F1 5 0 R >> >>",
                                          "BT /F1 12 Tf 20 150 Td " + kLine + " ET\n0 0 m 10 10 l S ) <zz> S", {kHelvetica});
  struct Row {
    const std::string& bytes;
    const char* named;
  };
  for (const Row& row : {Row{no_widths, "page 1 (text drawn anew in a substitute font)"},
                         Row{unreadable, "page 1 (set anew: pictures, drawings and annotations left out)"}}) {
    const PdfSource in = pdf_source(row.bytes, "Erika Musterfrau", "[PERSON_1]");
    const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
    EXPECT_EQ(file.unresolved_surfaces, std::vector<std::string>{row.named});
    EXPECT_TRUE(file.layout_adjusted);
    const auto read = extraction::extract(file.bytes, "out.pdf", "application/pdf");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.document().text.find("Musterfrau"), std::string::npos) << read.document().text;
    EXPECT_NE(read.document().text.find("[PERSON_1]"), std::string::npos) << read.document().text;
  }
}

// ---- an edited page loses nothing and draws nothing over anything ----------

// A page's characters as poppler places them, each marked when it belongs to
// a placeholder (a run of capitals, digits, "_" and brackets holding a
// bracket: a placeholder set on two baselines reads as two such runs).
struct ShownChar {
  CharBox box;
  bool placeholder = false;
  bool first = false;  // the first character of a placeholder's run
};

std::vector<ShownChar> shown_chars(const std::string& pdf) {
  std::vector<ShownChar> out;
  const std::vector<PageWords> pages = pdf_page_words(pdf, [](const PageWords&) { return true; });
  if (pages.empty()) return out;
  for (const PageWord& word : pages.front().words) {
    auto placeholder_char = [](char c) { return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '[' || c == ']'; };
    std::vector<bool> marked(word.text.size(), false), first(word.text.size(), false);
    for (std::size_t at = 0; at < word.text.size();) {
      std::size_t end = at;
      while (end < word.text.size() && placeholder_char(word.text[end])) ++end;
      if (end == at) {
        ++at;
        continue;
      }
      const std::string run = word.text.substr(at, end - at);
      if (run.find_first_of("[]") != std::string::npos) {
        std::fill(marked.begin() + at, marked.begin() + end, true);
        first[at] = true;
      }
      at = end;
    }
    std::size_t begin = 0;
    for (const CharBox& c : word.chars) {
      out.push_back({c, begin < marked.size() && marked[begin], begin < first.size() && first[begin]});
      begin = c.end;
    }
  }
  return out;
}

bool boxes_overlap(const CharBox& a, const CharBox& b, double tolerance) {
  return a.left + tolerance < b.right && b.left + tolerance < a.right && a.top + tolerance < b.bottom &&
         b.top + tolerance < a.bottom;
}

struct LayoutCase {
  const char* name;
  std::string content;      // on a page with Helvetica as /F1 and a picture as /Im1
  std::string value, placeholder;
  // What the export names: "" nothing, else the start of the page's part.
  std::string named = "";
};

class PdfEditedLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each page below holds a value where a reader would notice what the
// editor does around it. The words that do not read the value stay at
// their boxes in their fonts, no placeholder glyph runs into another glyph,
// every font is an object of its own, and the placeholder stands where the
// value stood (on a page drawn anew too).
TEST_P(PdfEditedLayout, OtherLinesStayAndNothingIsDrawnOverAnything) {
  const LayoutCase& c = GetParam();
  const std::string bytes = hand_pdf(
      "<< /Font << /F1 6 0 R /F2 7 0 R >> /XObject << /Im1 5 0 R >> >>", c.content,
      {"stream:/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8|"
       "\x40\xc0\xc0\x40",
       kHelvetica, "<< /Type /Font /Subtype /TrueType /BaseFont /Georgia >>"});
  const PdfSource in = pdf_source(bytes, c.value, c.placeholder);
  ASSERT_FALSE(in.replaced.replacements.empty()) << in.text;
  const ExportedFile file = export_document(in.source(), ExportFormat::Pdf);
  const bool set_anew = c.named.find("drawn anew") != std::string::npos;
  EXPECT_EQ(file.unresolved_surfaces.size(), c.named.empty() ? 0u : 1u);
  for (const std::string& part : file.unresolved_surfaces) EXPECT_EQ(part.rfind(c.named, 0), 0u) << part;
  EXPECT_EQ(direct_fonts(file.bytes), 0);
  const std::string words_after = words_of(file.bytes);
  EXPECT_NE(words_after.find(c.placeholder.substr(0, 3)), std::string::npos) << words_after;
  EXPECT_FALSE(ValueMatcher(std::vector<std::string>{c.value}).found_in(words_after)) << words_after;

  // The words the value stands in (whole, in part, inside a token or in a
  // form the text decodes to), and the rest, which stay.
  const ValueMatcher value(std::vector<std::string>{c.value});
  auto in_value = [&](const std::string& text) {
    if (value.found_in(text) || part_of_value(text, c.value)) return true;
    const std::vector<std::string> forms = decoded_forms(text);
    return std::any_of(forms.begin(), forms.end(), [&](const std::string& f) { return part_of_value(f, c.value); });
  };
  auto same_line = [](const poppler::rectf& a, const poppler::rectf& b) {
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 0.5 * std::min(a.height(), b.height());
  };
  const std::vector<ReadWord> before = read_words(bytes), after = read_words(file.bytes);
  std::vector<poppler::rectf> places;
  for (const ReadWord& word : before) {
    if (in_value(word.text)) places.push_back(word.box);
  }
  ASSERT_FALSE(places.empty()) << "the value was not read from the source";
  for (const ReadWord& word : before) {
    if (in_value(word.text)) continue;
    const bool on_a_values_line =
        std::any_of(places.begin(), places.end(), [&](const poppler::rectf& r) { return same_line(r, word.box); });
    // A page drawn anew keeps its words in another font: each line without
    // a value where it was, the words around a value on their line (those
    // after a longer placeholder move along).
    const bool kept = std::any_of(after.begin(), after.end(), [&](const ReadWord& w) {
      if (!set_anew) return w.text == word.text && w.font == word.font && near_box(w.box, word.box, 0.5);
      return w.text == word.text && (on_a_values_line ? same_line(w.box, word.box) : near_box(w.box, word.box, 1.5));
    });
    EXPECT_TRUE(kept) << word.text << " (" << word.font << ") moved, changed or lost its font: " << words_after;
  }

  // Every placeholder's characters stand where a value stood (on a page
  // drawn anew each placeholder's first: it is set at its natural width
  // from where its value began), one placeholder for each of the value's
  // places, and none runs into another character.
  const std::vector<ShownChar> chars = shown_chars(file.bytes);
  int placeholders = 0;
  for (const ShownChar& p : chars) {
    if (!p.placeholder) continue;
    placeholders += p.first;
    if (!set_anew || p.first) {
      const double cx = (p.box.left + p.box.right) / 2, cy = (p.box.top + p.box.bottom) / 2;
      EXPECT_TRUE(std::any_of(places.begin(), places.end(), [&](const poppler::rectf& r) {
        return cx >= r.left() - 1 && cx <= r.right() + 1 && cy >= r.top() - 1 && cy <= r.bottom() + 1;
      })) << "a placeholder's character at " << cx << "," << cy << " stands where no value stood: " << words_after;
    }
    for (const ShownChar& other : chars) {
      if (other.placeholder) continue;
      EXPECT_FALSE(boxes_overlap(p.box, other.box, 0.2))
          << "a placeholder's character at " << p.box.left << "-" << p.box.right << " runs into one at "
          << other.box.left << "-" << other.box.right << ": " << words_after;
    }
  }
  EXPECT_GT(placeholders, 0);
  if (set_anew) {
    // The value's places in the source's text, in the form it reads in.
    std::size_t values = value.find(in.text).size();
    for (const std::string& form : decoded_forms(in.text)) values = std::max(values, value.find(form).size());
    EXPECT_EQ(placeholders, static_cast<int>(values)) << words_after;
  }
}

const std::string kPicture = "q 360 0 0 160 20 20 cm /Im1 Do Q ";

INSTANTIATE_TEST_SUITE_P(
    Drawn, PdfEditedLayout,
    ::testing::Values(
        // "us a" is no "USA": the line of prose keeps its words.
        LayoutCase{"ProseRunsTheValuesLettersOverTwoWords",
                   "BT /F1 11 Tf 20 150 Td (Made in the USA since 1990.) Tj 0 -20 Td "
                   "(which might give us a small increase in speed) Tj ET",
                   "USA", "[LOCATION_1]"},
        LayoutCase{"InsideAnEmailAddress",
                   "BT /F1 11 Tf 20 150 Td (Sehr geehrte Frau Erika Musterfrau,) Tj 0 -20 Td "
                   "(Kontakt: {erika.musterfrau}@example.org heute) Tj 0 -20 Td (Mit Gruessen) Tj ET",
                   "Erika Musterfrau", "[PERSON_1]"},
        // The comma is kerned under the value's last letter.
        LayoutCase{"PunctuationAfterIt",
                   "BT /F1 11 Tf 20 150 Td [(In: Proc. PLDI, Seattle, US) (A) 90 (, 2009.)] TJ ET",
                   "USA", "[LOCATION_4]"},
        LayoutCase{"ShortValueInRunningText",
                   "BT /F1 11 Tf 20 150 Td (Die Kosten von $5 trillion und mehr) Tj 0 -20 Td "
                   "(Ein Betrag von $5 wurde heute bezahlt.) Tj ET",
                   "$5", "[MONETARY_VALUE_2]", "page 1 (layout not kept"},
        // A timetable's cell clips what runs past it; the name beside it
        // in the next cell stays readable.
        LayoutCase{"TwoLinesInAClippedCell",
                   "q 20 110 60 40 re W n BT /F1 10 Tf 12 TL 22 138 Td (Dr. Erika) Tj T* (Musterfrau) Tj ET Q "
                   "BT /F1 10 Tf 100 138 Td (Montag) Tj 0 -12 Td (08:00) Tj ET",
                   "Erika\nMusterfrau", "[PERSON_1]"},
        // A font without widths: the page's glyphs cannot be placed, its
        // text is drawn anew over its picture.
        LayoutCase{"DrawnAnew",
                   kPicture + "BT /F2 12 Tf 20 150 Td (Gruesse an Erika Musterfrau heute) Tj 0 -20 Td "
                              "(Zeile zwei) Tj ET",
                   "Erika Musterfrau", "[PERSON_1]", "page 1 (text drawn anew"},
        // A placeholder longer than its value, a table's next column close
        // after it: the column moves along only as far as the placeholder
        // reaches.
        LayoutCase{"DrawnAnewBeforeTheNextColumn",
                   kPicture + "BT /F2 12 Tf 20 150 Td (Frau Ute) Tj 80 0 Td (Montag) Tj -80 -20 Td "
                              "(Zeile zwei) Tj ET",
                   "Ute", "[PERSON_1]", "page 1 (text drawn anew"},
        // The value twice on a line in a form only its decoding reads (a
        // character reference): no edit finds it, so the words that read
        // it are left out, each place taking its own placeholder, the
        // words around them kept.
        LayoutCase{"DrawnAnewWithoutTheWordsHoldingIt",
                   kPicture + "BT /F1 11 Tf 20 150 Td (Erika Musterfrau schreibt heute.) Tj 0 -20 Td "
                              "(Gruesse an Erika Muster&#102;rau und Erika Muster&#102;rau heute) Tj 0 -20 Td "
                              "(Zeile drei ohne Namen) Tj ET",
                   "Erika Musterfrau", "[PERSON_1]",
                   "page 1 (text drawn anew in a substitute font, words holding a value left out)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veskor::backend::exporting
