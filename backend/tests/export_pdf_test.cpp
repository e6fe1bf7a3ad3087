#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "export/exporter.hpp"
#include "export/pdf_page_geometry.hpp"
#include "export/pdf_writer.hpp"
#include "export/text_similarity.hpp"
#include "extraction/extract.hpp"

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
  EXPECT_EQ(quality.unresolved_surfaces, std::vector<std::string>{"document text"});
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

}  // namespace
}  // namespace veskor::backend::exporting
