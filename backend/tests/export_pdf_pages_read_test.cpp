#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "support/pdf_fixtures.hpp"
#include "support/pdf_source.hpp"

// The check of a PDF export reads the pages' text as the export last read
// them from the file it wrote, instead of reading every page again: the
// answer must be the one a reading of its own gives, and a file changed
// after the export read it is read again.
namespace veskor::backend::exporting {
namespace {

constexpr const char* kName = "Erika Musterfrau";

testing::PdfSource source_of(std::string bytes) { return testing::pdf_source(std::move(bytes), kName, "[PERSON_1]"); }

std::string described(const ExportQuality& quality) {
  std::string out = quality.status + ":";
  for (const std::string& code : quality.warning_codes) out += " " + code;
  for (const std::string& part : quality.unresolved_surfaces) out += " [" + part + "]";
  return out;
}

struct ReadCase {
  const char* name;
  std::vector<testing::FixturePage> pages;
};

class PdfPagesRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PdfPagesRead, TheCheckAnswersAsItsOwnReadingDoes) {
  const testing::PdfSource in = source_of(testing::fixture_pdf(GetParam().pages));
  const ExportSource source = in.source();
  const ExportedFile file = export_document(source, ExportFormat::Pdf);
  ASSERT_TRUE(file.pages_read.has_value()) << "the export read the pages of the file it wrote";
  EXPECT_EQ(file.pages_read->texts.size(), GetParam().pages.size());

  ExportedFile unread = file;
  unread.pages_read.reset();
  EXPECT_EQ(described(check_export(source, ExportFormat::Pdf, file)),
            described(check_export(source, ExportFormat::Pdf, unread)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PdfPagesRead,
    ::testing::Values(
        ReadCase{"NameOnTheFirstOfTwoPages",
                 {{612, 792, {"Sehr geehrte Frau Erika Musterfrau,", "vielen Dank."}}, {612, 792, {"Seite zwei."}}}},
        ReadCase{"APageWithoutText",
                 {{612, 792, {"Erika Musterfrau", "Zeile zwei"}}, {612, 792, {}, false, true}}},
        ReadCase{"TwoColumnsAndATurnedPage",
                 {{612, 792, {"links", "Erika Musterfrau", "rechts", "mehr"}, true},
                  {612, 792, {"Gruesse von Erika Musterfrau"}, false, false, 1}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The reading is taken for the file it was read from and for no other: a
// reading that held the name makes the check fail while the file is the one
// read, and is passed over once the file's bytes differ.
TEST(PdfPagesReadGuard, TheReadingCountsOnlyForTheBytesItWasReadFrom) {
  const testing::PdfSource in = source_of(testing::fixture_pdf({{612, 792, {"Sehr geehrte Frau Erika Musterfrau,"}}}));
  const ExportSource source = in.source();
  ExportedFile file = export_document(source, ExportFormat::Pdf);
  ASSERT_TRUE(file.pages_read.has_value());
  ASSERT_TRUE(check_export(source, ExportFormat::Pdf, file).verified()) << described(check_export(source, ExportFormat::Pdf, file));

  file.pages_read->texts.front() = std::string("Sehr geehrte Frau ") + kName;
  const ExportQuality read_here = check_export(source, ExportFormat::Pdf, file);
  EXPECT_FALSE(read_here.verified());
  EXPECT_NE(described(read_here).find(kWarnSurfaceRemains), std::string::npos) << described(read_here);

  file.bytes += "\n% a comment after the end\n";
  const ExportQuality read_anew = check_export(source, ExportFormat::Pdf, file);
  EXPECT_TRUE(read_anew.verified()) << described(read_anew);
}

}  // namespace
}  // namespace veskor::backend::exporting
