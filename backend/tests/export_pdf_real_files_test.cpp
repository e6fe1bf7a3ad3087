// Every shared PDF: read, a word of it replaced in each of its occurrences,
// exported and read again. Each page keeps its size and rotation, each
// picture comes through and is named by the check, and the word is gone
// from the re-read text.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/pdf/raw_parts.hpp"
#include "export/text_similarity.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"
#include "support/pdf_fixtures.hpp"
#include "support/shared_documents.hpp"
#include "support/word_picks.hpp"

namespace veskor::backend::exporting {
namespace {

std::vector<std::string> pictures_of(const std::string& pdf) {
  RawParts parts;
  read_pdf_objects(pdf, parts);
  return parts.pictures;
}

TEST(RealPdfFiles, ExportKeepsPagesAndPicturesWithoutTheReplacedWord) {
  const auto files = testing::shared_document_names("pdf");
  ASSERT_FALSE(files.empty()) << "shared documents missing under " << testing::shared_documents_dir();
  int exported = 0;
  int kept = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / name);
    const auto read = extraction::extract(bytes, name, "");
    if (!read.ok()) continue;  // refusals are checked by the documents' end-to-end test
    const std::string& text = read.document().text;
    const std::string word = testing::some_word(text);
    if (word.empty()) continue;
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t at : testing::word_occurrences(text, word)) places.emplace_back(at, at + word.size());
    const testing::ReplacedPlaces replaced = testing::replace_places(text, places, "[PERSON_1]");
    const ExportSource source{bytes, name, "application/pdf", text, replaced.anonymized, replaced.replacements};

    ExportedFile file;
    try {
      file = export_document(source, ExportFormat::Pdf);
    } catch (const ExportFailure& e) {
      ADD_FAILURE() << "export failed: " << e.what();
      continue;
    }
    ++exported;
    const bool pages_kept = testing::shown_pages(file.bytes) == testing::shown_pages(bytes);
    const std::vector<std::string> pictures = pictures_of(file.bytes);
    const bool pictures_kept = pictures.size() == pictures_of(bytes).size();
    EXPECT_TRUE(pages_kept);
    EXPECT_TRUE(pictures_kept) << pictures.size() << " of " << pictures_of(bytes).size();
    bool set_anew = false;
    for (const std::string& part : file.unresolved_surfaces) set_anew = set_anew || part.find("set anew") != std::string::npos;
    EXPECT_FALSE(set_anew) << word;
    if (pages_kept && pictures_kept && !set_anew) ++kept;

    const auto again = extraction::extract(file.bytes, name, "");
    ASSERT_TRUE(again.ok()) << again.error().detail;
    EXPECT_TRUE(testing::word_occurrences(again.document().text, word).empty()) << word;
    const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
    for (const std::string& picture : pictures) {
      EXPECT_NE(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), picture),
                quality.unresolved_surfaces.end())
          << picture << " passed unnamed";
    }
    // The text reads back as the anonymized text, where it read well to begin with.
    bool poor_source = false;
    for (const auto& warning : read.document().warnings) poor_source = poor_source || warning.code == "PDF_TEXT_QUALITY_LOW";
    if (!poor_source)
      EXPECT_EQ(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), "document text"),
                quality.unresolved_surfaces.end())
        << word << ": similarity " << text_similarity(again.document().text, replaced.anonymized);
  }
  std::cout << "[ figures  ] PDFs exported with their pages, sizes and pictures: " << kept << " of " << exported << "\n";
  EXPECT_GT(exported, 0);
  EXPECT_EQ(kept, exported);
}

}  // namespace
}  // namespace veskor::backend::exporting
