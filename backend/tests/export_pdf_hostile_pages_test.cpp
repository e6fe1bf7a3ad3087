// The page editor against hostile pages: small hand-made PDFs whose value is
// confirmed and replaced, each checked for what a reader of the written file
// would see (the value gone, the lines around it kept, nothing in the content
// the source did not have) and for the work their fonts take, counted.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "export/pdf/code_ranges.hpp"
#include "export/pdf/font_metrics.hpp"
#include "export/pdf/glyph_boxes.hpp"
#include "extraction/extract.hpp"
#include "support/content_tokens.hpp"
#include "support/export_fixtures.hpp"
#include "support/hand_pdf.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::hand_pdf;

constexpr const char* kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// A composite font as the given dictionary text (Identity-H, a ToUnicode
// CMap as object `to_unicode`), its CIDs the characters' code points.
std::string composite_font(const std::string& widths, int to_unicode) {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
         "/Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
         "/Supplement 0 >> /DW 560 /W " + widths + " >>] /ToUnicode " + std::to_string(to_unicode) + " 0 R >>";
}

const std::string kToUnicode =
    "stream:|/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def\n"
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "1 beginbfrange <0020> <007E> <0020> endbfrange\nendcmap end end";

// Text as two-byte codes (each character's own code point), in hex.
std::string two_byte(const std::string& ascii) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : ascii) out += std::string("00") + digits[c >> 4] + digits[c & 15];
  return out + ">";
}

struct Exported {
  std::string source, written, text_after;
  std::vector<std::string> unresolved;
};

// Exports the PDF with every place of `value` in its text replaced.
Exported export_replacing(const std::string& pdf, const std::string& value) {
  Exported out;
  out.source = pdf;
  const auto read = extraction::extract(pdf, "hostile.pdf", "application/pdf");
  EXPECT_TRUE(read.ok());
  if (!read.ok()) return out;
  const std::string text = read.document().text;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 1)) {
    places.emplace_back(at, at + value.size());
  }
  EXPECT_FALSE(places.empty()) << text;
  const testing::ReplacedPlaces replaced = testing::replace_places(text, places, "[PERSON_1]");
  const ExportSource source{pdf, "hostile.pdf", "application/pdf", text, replaced.anonymized, replaced.replacements};
  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  out.written = file.bytes;
  out.unresolved = file.unresolved_surfaces;
  const auto again = extraction::extract(file.bytes, "out.pdf", "application/pdf");
  EXPECT_TRUE(again.ok());
  if (again.ok()) out.text_after = again.document().text;
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p + " | ";
  return out;
}

const std::string kDigits77(77, '9');

struct HostileCase {
  const char* name;
  std::string resources;
  std::string content;
  std::vector<std::string> objects;  // from object 5 on
  std::string value;
  std::vector<std::string> kept;     // text that must still read from the page
  bool edited = true;                // the page is edited (else it takes the named fallback)
};

class PdfHostilePages : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PdfHostilePages, TheValueGoesAndOnlyThePagesOwnTokensAreWritten) {
  const HostileCase& c = GetParam();
  const Exported out = export_replacing(hand_pdf(c.resources, c.content, c.objects), c.value);
  ASSERT_FALSE(out.written.empty());
  EXPECT_EQ(out.text_after.find(c.value), std::string::npos) << out.text_after;
  for (const std::string& kept : c.kept) EXPECT_NE(out.text_after.find(kept), std::string::npos) << kept << " in " << out.text_after;
  if (c.edited) {
    EXPECT_TRUE(out.unresolved.empty()) << joined(out.unresolved);
    EXPECT_EQ(testing::unaccounted_tokens(out.source, out.written, {"[PERSON_1]"}), std::vector<std::string>{});
  } else {
    EXPECT_EQ(out.unresolved, std::vector<std::string>{"page 1 (text drawn anew in a substitute font)"});
  }
}

std::string sentence(const std::string& op = "Tj") { return "(Sehr geehrte Frau Erika Musterfrau, wir gruessen Sie.) " + op; }

// An inline composite font, set again and again before the value.
std::string set_often(int times) {
  std::string out = "BT ";
  for (int i = 0; i < times; ++i) out += "/F1 12 Tf ";
  return out + "20 150 Td " + two_byte("Sehr geehrte Frau Erika Musterfrau, wir gruessen Sie.") + " Tj ET";
}

std::string repeated_range(int times) {
  std::string out = "[";
  for (int i = 0; i < times; ++i) out += "0 65535 500 ";
  return out + "]";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PdfHostilePages,
    ::testing::Values(
        // The text state the placeholder's restore writes back holds a
        // number of 77 digits: written out whole, not through a buffer too
        // small for it.
        HostileCase{"WordSpacingWithA77DigitNumber", "<< /Font << /F1 5 0 R >> >>",
                    "BT /F1 12 Tf 20 170 Td (Davor) Tj 0 -20 Td " + kDigits77 + " Tw (Musterfrau) Tj ET", {kHelvetica},
                    "Musterfrau", {"Davor"}},
        // The value shown by ' and ": the line before it stays, the line move
        // stands apart from the operator before.
        HostileCase{"ValueShownByQuote", "<< /Font << /F1 5 0 R >> >>",
                    "BT /F1 12 Tf 14 TL 20 170 Td (Erste Zeile davor) Tj " + sentence("'") + " ET", {kHelvetica},
                    "Erika Musterfrau", {"Erste Zeile davor", "Sie."}},
        HostileCase{"ValueShownByDoubleQuote", "<< /Font << /F1 5 0 R >> >>",
                    "BT /F1 12 Tf 14 TL 20 170 Td (Erste Zeile davor) Tj 2 0 " + sentence("\"") + " ET", {kHelvetica},
                    "Erika Musterfrau", {"Erste Zeile davor", "Sie."}},
        // Codes past 255 in /Differences are passed over, without overflow.
        HostileCase{"DifferencesPastTheLastCode", "<< /Font << /F1 5 0 R >> >>",
                    "BT /F1 12 Tf 20 150 Td " + sentence() + " ET",
                    {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding /BaseEncoding "
                     "/WinAnsiEncoding /Differences [2147483647 /a /b 4294967295 /c /d 4294967296 /e] >> >>"},
                    "Erika Musterfrau", {"Sie."}},
        // An inline composite font whose one range spans every CID, set a
        // thousand times: measured once, kept as one range.
        HostileCase{"InlineCompositeFontSetOften",
                    "<< /Font << /F1 " + composite_font("[0 65535 500]", 5) + " >> >>", set_often(1000), {kToUnicode},
                    "Erika Musterfrau", {"Sie."}},
        // /W repeating its whole range 3,000 times: read in time in
        // proportion to its items.
        HostileCase{"WidthsRepeatingTheirRange", "<< /Font << /F1 " + composite_font(repeated_range(3000), 5) + " >> >>",
                    set_often(1), {kToUnicode}, "Erika Musterfrau", {"Sie."}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the work on fonts, counted ---------------------------------------------

struct Measured {
  std::size_t fonts = 0, ranges = 0;
  bool placeable = false, exhausted = false;
};

Measured measure(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("hostile", pdf.data(), pdf.size());
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(q).getAllPages().front();
  FontCache fonts(pdf.size());
  const PageGlyphs glyphs = page_glyphs(page, fonts);
  Measured out;
  out.fonts = fonts.measured();
  out.placeable = glyphs.placeable;
  out.exhausted = fonts.work_exhausted();
  if (!glyphs.glyphs.empty() && glyphs.glyphs.front().font) out.ranges = glyphs.glyphs.front().font->width_ranges();
  return out;
}

TEST(PdfHostileFonts, AnInlineFontSetOftenIsMeasuredOnceAndARangeKeptAsOne) {
  const Measured m = measure(hand_pdf("<< /Font << /F1 " + composite_font("[0 65535 500]", 5) + " >> >>",
                                      set_often(1000), {kToUnicode}));
  EXPECT_TRUE(m.placeable);
  EXPECT_EQ(m.fonts, 1u);
  EXPECT_EQ(m.ranges, 1u);
}

TEST(PdfHostileFonts, RangesSetOverEachOtherKeepTheLastWidthOfEachCode) {
  // 3,000 times the whole range: one range.
  EXPECT_EQ(measure(hand_pdf("<< /Font << /F1 " + composite_font(repeated_range(3000), 5) + " >> >>", set_often(1),
                             {kToUnicode}))
                .ranges,
            1u);
  // 0-65535 at 500, then 100-199 at 700, then 150 alone at 300: five ranges.
  EXPECT_EQ(measure(hand_pdf("<< /Font << /F1 " + composite_font("[0 65535 500 100 199 700 150 [300]]", 5) + " >> >>",
                             set_often(1), {kToUnicode}))
                .ranges,
            5u);
}

TEST(PdfHostileFonts, ARangeSetLaterTakesItsCodesFromThoseBefore) {
  CodeRanges<int> widths;
  widths.set(0, 65535, 500);
  widths.set(100, 199, 700);
  widths.set(150, 150, 300);
  widths.set(60000, 70000, 900);  // reaching past the end of the first
  widths.set(0, 9, 1);            // at the very start
  const std::vector<std::pair<std::uint32_t, int>> expected{
      {0, 1}, {9, 1}, {10, 500}, {99, 500}, {100, 700}, {149, 700}, {150, 300}, {151, 700},
      {199, 700}, {200, 500}, {59999, 500}, {60000, 900}, {70000, 900}};
  for (const auto& [code, width] : expected) {
    const int* found = widths.find(code);
    ASSERT_NE(found, nullptr) << code;
    EXPECT_EQ(*found, width) << code;
  }
  EXPECT_EQ(widths.find(70001), nullptr);
  // Setting the whole range again leaves one.
  widths.set(0, 70000, 2);
  EXPECT_EQ(widths.size(), 1u);
}

// Fonts that all name one long /W: each is measured once, but together
// they would read it over and over; past the work the file's size allows,
// the page is not edited but takes the named fallback.
TEST(PdfHostileFonts, WidthsPastTheWorkTheFileAllowsTakeTheNamedFallback) {
  std::string fonts;
  std::string content = "BT ";
  const int kFonts = 60;
  for (int i = 1; i <= kFonts; ++i) {
    fonts += "/F" + std::to_string(i) + " " + composite_font("6 0 R", 5) + " ";
    content += "/F" + std::to_string(i) + " 12 Tf ";
  }
  content += "20 150 Td " + two_byte("Sehr geehrte Frau Erika Musterfrau, wir gruessen Sie.") + " Tj ET";
  const std::string pdf = hand_pdf("<< /Font << " + fonts + ">> >>", content, {kToUnicode, repeated_range(3000)});
  const Measured m = measure(pdf);
  EXPECT_TRUE(m.exhausted);
  EXPECT_FALSE(m.placeable);

  const Exported out = export_replacing(pdf, "Erika Musterfrau");
  EXPECT_EQ(out.text_after.find("Erika Musterfrau"), std::string::npos) << out.text_after;
  EXPECT_EQ(out.unresolved, std::vector<std::string>{"page 1 (text drawn anew in a substitute font)"});
}

}  // namespace
}  // namespace veskor::backend::exporting
