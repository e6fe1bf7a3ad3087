// Values as the user reads them on a page, in PDFs made here: inside a run
// of a script written without spaces, over a line break (with or without a
// hyphen), as a right-to-left phrase, on a page whose text is drawn anew
// over its picture and panel, and in glyphs drawn on one another. Each
// value is gone from the page's text after the export (read as the user
// reads it, lines that end in a hyphen joined), and the export is called
// verified only then.

#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/original_values.hpp"
#include "extraction/extract.hpp"
#include "extraction/pdf_text.hpp"
#include "support/document_fixtures.hpp"
#include "support/export_fixtures.hpp"
#include "support/pdf_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

// A page (A5 landscape) with its lines set by pango in DejaVu Sans 12 with
// fontconfig's fallbacks (so other scripts find a font and right-to-left
// text is laid out as it is seen); with `picture`, a picture and a coloured
// panel under the text.
std::string drawn_pdf(const std::vector<std::string>& lines, bool picture = false) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(testing::append_fixture_bytes, &pdf, 595, 420);
  cairo_t* cr = cairo_create(surface);
  if (picture) {
    cairo_set_source_rgb(cr, 1.0, 0.9, 0.6);  // a panel behind the text
    cairo_rectangle(cr, 30, 30, 535, 200);
    cairo_fill(cr);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
    cairo_t* ic = cairo_create(image);
    cairo_set_source_rgb(ic, 0.2, 0.5, 0.8);
    cairo_paint(ic);
    cairo_destroy(ic);
    cairo_set_source_surface(cr, image, 480, 300);
    cairo_paint(cr);
    cairo_surface_destroy(image);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
  pango_layout_set_font_description(layout, font);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    pango_layout_set_text(layout, lines[i].c_str(), -1);
    cairo_move_to(cr, 50, 60 + 24.0 * static_cast<double>(i));
    pango_cairo_show_layout(cr, layout);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

// A line of right-to-left text written as many PDFs write it: one string
// of two-byte codes in the order it is seen (the last word first), in a
// composite font whose ToUnicode map gives each code its letter.
std::string seen_order_pdf(const std::u32string& line) {
  std::u32string seen(line.rbegin(), line.rend());
  std::string codes = "<";
  char digits[8];
  for (char32_t c : seen) {
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    codes += digits;
  }
  codes += ">";
  const std::string content = "BT /F1 14 Tf 20 150 Td " + codes + " Tj 0 -30 Td <004E006F007400650073> Tj ET";
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "2 beginbfrange <0020> <007E> <0020> <05D0> <05EA> <05D0> endbfrange\nendcmap end end";
  auto stream = [](const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  return testing::pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
       stream(content),
       "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [6 0 R] /ToUnicode 8 0 R >>",
       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
       "/Supplement 0 >> /FontDescriptor 7 0 R /DW 560 /W [32 [278] 1488 1514 620] >>",
       "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [-660 -210 2000 1000] /ItalicAngle 0 /Ascent 905 "
       "/Descent -212 /CapHeight 716 /StemV 80 >>",
       stream(cmap)},
      "1.7");
}

// A line drawn in a font whose widths leave every letter where the one
// before it stands (only the space has a width), over a coloured panel and
// above a line in Helvetica as it is: poppler's reading order reads a letter
// drawn again at the same place once ("Zimtschnek"), the order of the
// content reads the whole name.
std::string glyphs_on_one_another_pdf(const std::string& line) {
  const std::string content = "0.9 0.8 0.5 rg 30 60 300 60 re f 0 g BT /F1 12 Tf 72 100 Td (" + line +
                              ") Tj ET BT /F2 12 Tf 72 40 Td (Notes of the meeting) Tj ET";
  return testing::pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> "
       "/Contents 4 0 R >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 32 /Widths [250] >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      "1.7");
}

// Lines that make a page of text around the ones a row is about.
std::vector<std::string> with_more_lines(std::vector<std::string> lines) {
  for (int i = 1; i <= 8; ++i) lines.push_back("Line " + std::to_string(i) + " of the minutes, without any name in it.");
  return lines;
}

// The pictures and fills the page's own content draws.
struct Drawings {
  int pictures = 0;
  bool filled = false;
};

Drawings drawings_of(const std::string& pdf) {
  Drawings out;
  const std::string qdf = testing::qdf_text(pdf);
  for (std::size_t at = qdf.find("/Subtype /Image"); at != std::string::npos; at = qdf.find("/Subtype /Image", at + 1)) {
    ++out.pictures;
  }
  out.filled = qdf.find(" re\nf") != std::string::npos || qdf.find(" re f") != std::string::npos;
  return out;
}

struct ReadingRow {
  const char* name;
  // Drawn when the row runs, not when the rows are registered: every run of
  // the test program registers them, whichever test it runs.
  std::function<std::string()> pdf;
  // The value in the source's text: from the first `from` to the end of the
  // next `to` (it may run over a line break); `nth` picks a later `from`.
  std::string from, to;
  bool edited = true;  // edited in place, else drawn anew and named
  int nth = 0;
};

class PdfValuesAsRead : public ::testing::TestWithParam<ReadingRow> {};

TEST_P(PdfValuesAsRead, TheValueIsGoneFromThePageAsReadAndVerifiedOnlyThen) {
  const ReadingRow& row = GetParam();
  const std::string pdf = row.pdf();
  const auto read = extraction::extract(pdf, "source.pdf", "application/pdf");
  ASSERT_TRUE(read.ok());
  const std::string& text = read.document().text;
  std::size_t begin = text.find(row.from);
  for (int i = 0; i < row.nth && begin != std::string::npos; ++i) begin = text.find(row.from, begin + 1);
  ASSERT_NE(begin, std::string::npos) << text;
  const std::size_t last = text.find(row.to, begin);
  ASSERT_NE(last, std::string::npos) << text;
  const std::string value = text.substr(begin, last + row.to.size() - begin);
  const testing::ReplacedPlaces replaced = testing::replace_places(text, {{begin, begin + value.size()}}, "[PERSON_1]");
  const ExportSource source{pdf, "source.pdf", "application/pdf", text, replaced.anonymized, replaced.replacements};

  // The source itself is never verified: the check reads the value there.
  ExportedFile unchanged;
  unchanged.bytes = pdf;
  EXPECT_FALSE(check_export(source, ExportFormat::Pdf, unchanged).verified()) << value;

  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  const auto again = extraction::extract(file.bytes, "out.pdf", "application/pdf");
  ASSERT_TRUE(again.ok());
  const std::string& after = again.document().text;
  const OriginalValues values({value});
  EXPECT_FALSE(values.found_in(after)) << value << " in\n" << after;
  EXPECT_FALSE(values.found_in(extraction::lines_joined_at_hyphens(after))) << value << " in\n" << after;
  const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
  if (row.edited) {
    EXPECT_NE(after.find("[PERSON_1]"), std::string::npos) << after;
    EXPECT_TRUE(file.unresolved_surfaces.empty()) << file.unresolved_surfaces.front();
    EXPECT_FALSE(file.layout_adjusted);
    EXPECT_TRUE(quality.verified()) << (quality.unresolved_surfaces.empty() ? "" : quality.unresolved_surfaces.front());
  } else {
    // The page keeps its picture and panel; it is named, so not verified.
    EXPECT_EQ(drawings_of(file.bytes).pictures, drawings_of(pdf).pictures);
    EXPECT_TRUE(drawings_of(file.bytes).filled);
    EXPECT_TRUE(file.layout_adjusted);
    ASSERT_FALSE(file.unresolved_surfaces.empty());
    EXPECT_EQ(file.unresolved_surfaces.front().rfind("page 1 (text drawn anew", 0), 0u) << file.unresolved_surfaces.front();
    EXPECT_FALSE(quality.verified());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PdfValuesAsRead,
    ::testing::Values(
        ReadingRow{"JapaneseInsideARun", [] { return drawn_pdf({"会議では山田太郎さんが話しました。", "Meeting notes"}); }, "山田太郎",
                   "山田太郎"},
        ReadingRow{"ChineseInsideARun", [] { return drawn_pdf({"我们昨天在北京见到了王小明先生。", "Notes"}); }, "王小明", "王小明"},
        ReadingRow{"ThaiInsideARun", [] { return drawn_pdf({"เมื่อวานสมชายมาที่สำนักงาน", "Notes"}); }, "สมชาย", "สมชาย"},
        ReadingRow{"DateBrokenAfterAHyphen",
                   [] { return drawn_pdf({"The conference takes place on August 15-", "19 in Vienna, as planned."}); }, "August",
                   "19"},
        ReadingRow{"LinkBrokenAfterAHyphen",
                   [] { return drawn_pdf({"Her profile is at https://example.org/anna-", "zimtschnecke/profile for all to see."}); },
                   "https://", "/profile"},
        ReadingRow{"NameBrokenWithoutAHyphen", [] { return drawn_pdf({"Yesterday we met Anna", "Zimtschnecke at the station."}); },
                   "Anna", "Zimtschnecke"},
        ReadingRow{"NameHyphenatedAtALineEnd",
                   [] { return drawn_pdf(with_more_lines({"Zimtschnecke wrote. Yesterday we met Zimt-", "schnecke again at the station."})); },
                   "Zimtschnecke", "Zimtschnecke"},
        ReadingRow{"RightToLeftPhrase", [] { return seen_order_pdf(U"נפגשנו עם דוד כהן אתמול בערב"); }, "דוד", "כהן"},
        // A character reference reads as the value only decoded: no edit
        // finds it, so the page's text is drawn anew without it.
        ReadingRow{"PageDrawnAnewOverItsPicture",
                   [] { return drawn_pdf({"Anna Zimtschnecke wrote this letter.", "Greetings, Zimt&#115;chnecke"}, true); },
                   "Zimtschnecke", "Zimtschnecke", false},
        // The words the export edits by read the value in no form; the page
        // as extraction reads it does, so its text is drawn anew.
        ReadingRow{"GlyphsDrawnOnOneAnother", [] { return glyphs_on_one_another_pdf("Zimtschnecke wohnt hier"); },
                   "Zimtschnecke", "Zimtschnecke", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veskor::backend::exporting
