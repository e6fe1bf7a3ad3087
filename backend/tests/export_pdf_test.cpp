#include <gtest/gtest.h>

#include <string>

#include "export/exporter.hpp"
#include "export/pdf_writer.hpp"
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

TEST(PdfExport, EmptyTextStillMakesAPage) {
  const auto read = extraction::extract(pdf_from_text(""), "out.pdf", "");
  // A page without text reads as a scan; what matters is a valid one-page PDF.
  if (read.ok()) EXPECT_EQ(read.document().page_count.value_or(0), 1);
  else EXPECT_EQ(read.error().code, extraction::kScannedDocument);
}

}  // namespace
}  // namespace veskor::backend::exporting
