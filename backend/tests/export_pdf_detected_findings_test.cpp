// The placeholders of what the detection finds in each shared PDF, every
// finding confirmed and exported as a user's export replaces them (typed
// and numbered placeholders, every other place of a value too), measured
// against their values: drawn at the value's size and never widened; where
// longer than the value, in the free room after it, then condensed to 75 %,
// then set smaller in both directions.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "anonymization/anonymizer.hpp"
#include "detection/pattern_stage.hpp"
#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/placeholder_look.hpp"
#include "support/shared_documents.hpp"

namespace veskor::backend::exporting {
namespace {

TEST(DetectedPdfFindings, PlaceholdersKeepTheirValuesSizeAndAreNeverWidened) {
  const auto files = testing::shared_document_names("pdf");
  ASSERT_FALSE(files.empty()) << "shared documents missing under " << testing::shared_documents_dir();
  testing::PlaceholderLook look;
  int findings = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / name);
    const auto read = extraction::extract(bytes, name, "");
    if (!read.ok()) continue;
    const std::string& text = read.document().text;
    std::vector<anonymization::SourceDetection> confirmed;
    std::vector<std::string> originals;
    for (const detection::Detection& d : detection::run_pattern_stage(text)) {
      confirmed.push_back({"d" + std::to_string(confirmed.size()), d.start, d.end, d.pii_type, "confirmed",
                           d.confidence, std::nullopt, false, ""});
      originals.push_back(d.text);
    }
    if (confirmed.empty()) continue;
    anonymization::ProjectMapping mapping;
    const anonymization::AnonymizationOutcome outcome =
        anonymization::anonymize_text("shared", text, confirmed, {}, mapping);
    ExportSource source{bytes, name, "application/pdf", text, outcome.anonymized_text, {}};
    for (const auto& r : outcome.replacements) {
      source.replacements.push_back({r.original_text, r.placeholder, r.start, r.end, r.pii_type});
    }
    source.confirmed_originals = originals;
    findings += static_cast<int>(confirmed.size());
    ExportedFile file;
    try {
      file = export_document(source, ExportFormat::Pdf);
    } catch (const ExportFailure& e) {
      ADD_FAILURE() << "export failed: " << e.what();
      continue;
    }
    testing::measure_export_placeholders(source, file, look);
  }
  for (const std::string& small : look.small) std::cout << "[ small    ] " << small << "\n";
  std::cout << "[ figures  ] placeholders of " << findings << " confirmed findings at >= 75 % width and >= 70 % of "
            << "the value's size: " << look.wide_and_large << " of " << look.measured
            << "; under 40 % of its size: " << look.under_min_size << "; widened: " << look.stretched
            << "; narrowest " << look.narrowest << ", smallest " << look.smallest
            << "; condensed past the floor on pages named so: " << look.condensed_named << "; of those whose room on "
            << "their line allows it: " << look.room_allows_and_large << " of " << look.room_allows << "\n";
  // Never widened, never condensed under 75 % nor set under 40 % of the
  // value's size. (A short value amid running text, "Oliver" between two
  // words, has no room after it but a word space: a placeholder about twice
  // its length comes out at about half its size rather than over the next
  // word; most of the placeholders under 70 % are such.) Where the line
  // leaves room for 70 %, the placeholder takes it: it falls short only by
  // the word space it keeps before the next word, or at a line's end by the
  // edge the lines around it run to. A placeholder that would still run
  // into the next word at 40 % is set on two baselines inside the value's
  // box or, where not even that fits ("$5" amid prose), condensed further
  // on a page the export names "layout not kept".
  ASSERT_GT(look.measured, 0);
  EXPECT_EQ(look.stretched, 0);
  EXPECT_GE(look.narrowest, 0.75 - 1e-6);
  EXPECT_EQ(look.condensed_unnamed, 0);
  EXPECT_EQ(look.under_min_size, 0);
  ASSERT_GT(look.room_allows, 0);
  EXPECT_GE(look.room_allows_and_large, 0.9 * look.room_allows);
}

}  // namespace
}  // namespace veskor::backend::exporting
