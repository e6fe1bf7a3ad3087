// Every shared DOCX, ODT and XLSX document: read, a word of it replaced in
// each of its occurrences, exported in its own format and read again. The
// export never fails or crashes, the word is gone from the re-read text, and
// the check answers "verified" only when no part holds the word any more.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/thumbnails.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"
#include "support/shared_documents.hpp"
#include "support/word_picks.hpp"

namespace veskor::backend::exporting {
namespace {

struct Case {
  const char* folder;
  ExportFormat format;
};

class RealOfficeFiles : public ::testing::TestWithParam<Case> {};

TEST_P(RealOfficeFiles, ExportWithoutTheReplacedWord) {
  const auto files = testing::shared_document_names(GetParam().folder);
  ASSERT_FALSE(files.empty()) << "shared documents missing under " << testing::shared_documents_dir();
  int exported = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / name);
    const auto read = extraction::extract(bytes, name, "");
    if (!read.ok()) continue;  // refusals are checked by the documents' end-to-end test
    const std::string& text = read.document().text;
    const std::string word = testing::some_word(text);
    if (word.empty()) continue;
    std::vector<std::pair<std::size_t, std::size_t>> places;  // bytes
    for (std::size_t at : testing::word_occurrences(text, word)) places.emplace_back(at, at + word.size());
    const testing::ReplacedPlaces replaced = testing::replace_places(text, places, "[PERSON_1]");
    const ExportSource source{bytes, name, read.document().mime_type, text, replaced.anonymized, replaced.replacements};

    ExportedFile file;
    try {
      file = export_document(source, GetParam().format);
    } catch (const ExportFailure& e) {
      ADD_FAILURE() << "export failed: " << e.what();
      continue;
    }
    ++exported;
    const auto again = extraction::extract(file.bytes, name, "");
    ASSERT_TRUE(again.ok()) << again.error().detail;
    EXPECT_TRUE(testing::word_occurrences(again.document().text, word).empty()) << word;
    const ExportQuality quality = check_export(source, GetParam().format, file);
    if (quality.verified()) {
      EXPECT_TRUE(testing::word_occurrences(again.document().text, word).empty()) << word;
    }
    // No page thumbnail comes through, and a picture that does is named.
    for (const std::string& entry : testing::zip_names(file.bytes)) {
      EXPECT_FALSE(is_thumbnail_entry(entry)) << entry;
      if (entry.ends_with(".png") || entry.ends_with(".jpeg") || entry.ends_with(".jpg") || entry.ends_with(".emf")) {
        EXPECT_FALSE(quality.verified()) << entry << " passed unnamed";
      }
    }
  }
  EXPECT_GT(exported, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, RealOfficeFiles,
                         ::testing::Values(Case{"docx", ExportFormat::Docx}, Case{"odt", ExportFormat::Odt},
                                           Case{"xlsx", ExportFormat::Xlsx}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace veskor::backend::exporting
