/*
 * Checks the mapping export writers against one fixed three-entry mapping: the CSV per language,
 * with quoting and formula-like values, and the JSON file with project metadata. Occurrences are
 * summed per record from their per-document counts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "anonymization/mapping_export.hpp"

namespace veskor::backend::anonymization {
namespace {

ProjectMapping sample_mapping() {
  ProjectMapping mapping;
  // Per-document counts sum to the exported occurrences: 2 here, 1 + 3 = 4 for the renamed record,
  // and 0 for an empty list.
  MappingRecord anna{"[PERSON_1]",  "PERSON",      1, "PERSON", "Anna \"Annie\" Meier",
                     "[MANDANT_1]", {{"doc-1", 2}}};
  MappingRecord renamed{"[MANDANT_1]",
                        "MANDANT",
                        1,
                        "PERSON",
                        "Anna \"Annie\" Meier",
                        std::nullopt,
                        {{"doc-1", 1}, {"doc-2", 3}}};
  // An original value starting with "=" is written to CSV behind a leading apostrophe, while the
  // JSON keeps it unchanged.
  MappingRecord formula{"[OTHER_1]", "OTHER", 1, "OTHER", "=HYPERLINK(\"x\")", std::nullopt, {}};
  mapping.entries = {anna, renamed, formula};
  return mapping;
}

TEST(MappingExport, CsvPerLanguageWithQuotedAndDefusedFields) {
  struct Case {
    std::string language;
    std::string header;
  };
  const std::vector<Case> cases = {
      {"en",
       "\"Placeholder\",\"Original value\",\"Type\",\"Label\",\"Occurrences\",\"Replaced by\""},
      {"de",
       "\"Platzhalter\";\"Originalwert\";\"Typ\";\"Bezeichnung\";\"Vorkommen\";\"Ersetzt durch\""},
      {"fr",
       "\"Placeholder\",\"Original value\",\"Type\",\"Label\",\"Occurrences\",\"Replaced by\""},
  };
  for (const Case& c : cases) {
    const std::string csv = mapping_csv_file(sample_mapping(), c.language);
    // German gets semicolons and its own header; any other language, including "fr", falls back to
    // the English header with commas.
    const char sep = c.language == "de" ? ';' : ',';
    const std::string s(1, sep);
    // Expected layout: a UTF-8 byte order mark, CRLF line ends, every field quoted with inner
    // quotes doubled, and an empty quoted field when nothing supersedes the record.
    const std::string expected = "\xEF\xBB\xBF" + c.header + "\r\n" + "\"[PERSON_1]\"" + s +
                                 "\"Anna \"\"Annie\"\" Meier\"" + s + "\"PERSON\"" + s +
                                 "\"PERSON\"" + s + "\"2\"" + s + "\"[MANDANT_1]\"\r\n" +
                                 "\"[MANDANT_1]\"" + s + "\"Anna \"\"Annie\"\" Meier\"" + s +
                                 "\"PERSON\"" + s + "\"MANDANT\"" + s + "\"4\"" + s + "\"\"\r\n" +
                                 "\"[OTHER_1]\"" + s + "\"'=HYPERLINK(\"\"x\"\")\"" + s +
                                 "\"OTHER\"" + s + "\"OTHER\"" + s + "\"0\"" + s + "\"\"\r\n";
    EXPECT_EQ(csv, expected) << c.language;
  }
}

TEST(MappingExport, JsonKeepsEveryEntryAndValueUnchanged) {
  const nlohmann::json file = nlohmann::json::parse(
      mapping_json_file(sample_mapping(), "p1", "Akte Weber", "2026-12-14T18:30:00Z"));
  EXPECT_EQ(file["project_id"], "p1");
  EXPECT_EQ(file["project_name"], "Akte Weber");
  EXPECT_EQ(file["entry_count"], 3);
  EXPECT_EQ(file["entries"][0]["superseded_by"], "[MANDANT_1]");
  // The renamed record's count is 1 in doc-1 plus 3 in doc-2.
  EXPECT_EQ(file["entries"][1]["occurrences"], 4);
  EXPECT_EQ(file["entries"][1]["superseded_by"], nullptr);
  EXPECT_EQ(file["entries"][2]["original_text"], "=HYPERLINK(\"x\")");
}

}  // namespace
}  // namespace veskor::backend::anonymization
