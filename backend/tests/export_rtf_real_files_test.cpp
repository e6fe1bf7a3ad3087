// Every shared RTF document: read, exported with the names of its author and
// operator fields replaced wherever the text holds them, and read again. No
// export keeps an author or operator name, field instructions never show as
// text, and the check answers "verified" only when the replaced names are gone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"
#include "support/shared_documents.hpp"

namespace veskor::backend::exporting {
namespace {

// The plain text of every {\author ...} and {\operator ...} group of the
// source (fields written without escapes, as the shared documents have them).
std::vector<std::string> author_names(const std::string& rtf) {
  std::vector<std::string> out;
  for (const std::string word : {"{\\author ", "{\\operator "}) {
    for (std::size_t at = rtf.find(word); at != std::string::npos; at = rtf.find(word, at + 1)) {
      const std::size_t begin = at + word.size();
      const std::size_t end = rtf.find_first_of("{}\\", begin);
      if (end == std::string::npos) continue;
      std::string name = rtf.substr(begin, end - begin);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.size() >= 3 && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
  }
  return out;
}

TEST(RealRtfFiles, NoExportKeepsAnAuthorOrOperatorName) {
  const auto files = testing::shared_document_names("rtf");
  ASSERT_FALSE(files.empty()) << "shared documents missing under " << testing::shared_documents_dir();
  int with_authors = 0;
  int with_links = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / name);
    const auto read = extraction::extract(bytes, name, "");
    if (!read.ok()) continue;
    const std::string& text = read.document().text;
    EXPECT_EQ(text.find("HYPERLINK"), std::string::npos) << "a field instruction read as text";
    if (bytes.find("HYPERLINK") != std::string::npos) ++with_links;
    const auto names = author_names(bytes);
    if (!names.empty()) ++with_authors;

    std::vector<std::pair<std::size_t, std::size_t>> places;  // bytes
    for (const std::string& author : names) {
      EXPECT_NE(text.find(author), std::string::npos) << author << " is read with the document information";
      for (std::size_t at = text.find(author); at != std::string::npos; at = text.find(author, at + 1)) {
        places.emplace_back(at, at + author.size());
      }
    }
    std::sort(places.begin(), places.end());
    const testing::ReplacedPlaces replaced = testing::replace_places(text, places, "[PERSON_1]");
    const ExportSource source{bytes, name, read.document().mime_type, text, replaced.anonymized, replaced.replacements};

    const ExportedFile file = export_document(source, ExportFormat::Rtf);
    // The export reads the document as extraction does, so every name is placed where it stands.
    EXPECT_EQ(std::count(file.warning_codes.begin(), file.warning_codes.end(), std::string(kWarnTextMapMismatch)), 0);
    for (const std::string& author : names) EXPECT_EQ(file.bytes.find(author), std::string::npos) << author;
    EXPECT_TRUE(author_names(file.bytes).empty());
    const auto again = extraction::extract(file.bytes, name, "");
    ASSERT_TRUE(again.ok()) << again.error().detail;
    EXPECT_EQ(again.document().text.find("HYPERLINK"), std::string::npos);
    const ExportQuality quality = check_export(source, ExportFormat::Rtf, file);
    EXPECT_TRUE(quality.verified()) << nlohmann::json(quality.unresolved_surfaces).dump();
  }
  EXPECT_GE(with_authors, 4) << "shared RTF documents with an author or operator";
  EXPECT_GE(with_links, 1) << "shared RTF documents with a hyperlink field";
}

}  // namespace
}  // namespace veskor::backend::exporting
