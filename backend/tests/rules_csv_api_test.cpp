// The rules CSV through the API: the import's limits and reason codes, and an
// export that imports back to the same rules, formula-like terms included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/new_rule.hpp"
#include "rules/rules_csv.hpp"
#include "util/csv_reader.hpp"
#include "util/csv_writer.hpp"
#include "support/documents_api.hpp"

namespace veskor::backend::testing {
namespace {

using Json = nlohmann::json;

// Builds an error item as the import reports it; row 0 stands for the whole file rather than one
// line.
Json row_error(std::size_t row, const std::string& reason) { return {{"row", row}, {"reason_key", reason}}; }
// A refused pattern also names its problem, and this form applies only to bad_pattern.
Json bad_pattern_row(std::size_t row, const std::string& problem) {
  return {{"row", row}, {"reason_key", "bad_pattern"}, {"pattern_problem", problem}};
}

class RulesCsvApi : public DocumentsApi {
 protected:
  // Used directly to clear and list rules between requests, bypassing the API.
  rules::RuleStore& rules_ = services_.services().rules();

  // Sends the content as the multipart field file, the way a browser upload would.
  httplib::Result import(const std::string& content) {
    httplib::MultipartFormDataItems items = {{"file", content, "rules.csv", "text/csv"}};
    return client_.Post("/api/rules/import", auth_, items);
  }
  Json imported(const std::string& content) { return body_of(import(content), 200); }
  // Checks the status and the UTF-8 CSV content type before handing back the body.
  std::string exported(const std::string& lang) {
    const auto res = get("/api/rules/export?lang=" + lang);
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    return res->body;
  }
  std::vector<std::string> terms() {
    std::vector<std::string> out;
    for (const rules::Rule& r : rules_.list()) out.push_back(r.rule.term);
    return out;
  }
};


// Each file on its own: what is imported, skipped and refused with which code.
TEST_F(RulesCsvApi, ImportReadsTheFileAndNamesEachProblem) {
  const std::string bom = "\xEF\xBB\xBF";
  // Row numbers count the header as row 1, so the first data line is row 2; a refused row does not
  // stop the rows after it, as the last line of the long case still imports.
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> terms;
    Json errors;
  } cases[] = {
      {"plain with a byte order mark and CRLF", bom + "term,kind\r\nNordwind GmbH,never_flag\r\nFalkenrath,never_flag\r\n",
       {"Nordwind GmbH", "Falkenrath"}, Json::array()},
      {"semicolons", "term;kind;pii_type\nAkte Süd;always_flag;PERSON\n", {"Akte Süd"}, Json::array()},
      {"quoted separators, quotes and line breaks",
       "term,kind\n\"Müller, Schmidt & \"\"Partner\"\"\",never_flag\n\"Zeile eins\nZeile zwei\",never_flag\n",
       {"Müller, Schmidt & \"Partner\"", "Zeile eins\nZeile zwei"}, Json::array()},
      {"header only", "term\n", {}, Json::array()},
      {"empty lines are passed over", "term\n\nAlpha\n\n", {"Alpha"}, Json::array()},
      {"empty file", "", {}, Json::array({row_error(0, "empty_file")})},
      {"only a byte order mark", bom, {}, Json::array({row_error(0, "empty_file")})},
      {"no term column", "begriff,art\nAlpha,never_flag\n", {}, Json::array({row_error(0, "missing_header")})},
      {"Latin-1, not UTF-8", "term\nM\xFCller\n", {}, Json::array({row_error(0, "not_utf8")})},
      {"bad rows keep their row numbers",
       "term,kind,pii_type,case_sensitive,rule_type,label\n"
       "x,never_flag,,,,\n"                      // 2
       ",never_flag,,,,\n"                       // 3
       "Gut,sometimes,,,,\n"                     // 4
       "Gut,always_flag,NOPE,,,\n"               // 5
       "Gut,always_flag,,,,\n"                   // 6
       "Gut,never_flag,,maybe,,\n"               // 7
       "a?,never_flag,,,regex,\n"                // 8
       "(?<=a)b,never_flag,,,regex,\n"           // 9
       "Gut,never_flag,,,glob,\n"                // 10
       "Gut,never_flag,,,,MANDANT\n"             // 11
       "Gut,always_flag,PERSON,,,MANDANT\n"      // 12
       "Gut,always_flag,,,,PERSON\n"             // 13
       "Gut,always_flag,,,,M1\n"                 // 14
       "Gut,never_flag,,,,\n",                   // 15
       {"Gut"},
       Json::array({row_error(2, "term_too_short"), row_error(3, "empty_term"), row_error(4, "bad_kind"),
                    row_error(5, "bad_pii_type"), row_error(6, "pii_type_required"), row_error(7, "bad_bool"),
                    row_error(8, "pattern_matches_empty"), bad_pattern_row(9, "unsupported"), row_error(10, "bad_rule_type"),
                    row_error(11, "label_requires_always_flag"), row_error(12, "label_conflicts_pii_type"),
                    row_error(13, "label_reserved"), row_error(14, "bad_label")})},
      {"term on the opposite list", "term,kind,pii_type\nAlpha,never_flag,\nalpha,always_flag,PERSON\n", {"Alpha"},
       Json::array({row_error(3, "kind_conflict")})},
  };
  for (const auto& c : cases) {
    // The store is emptied first, so each case's terms and duplicates are judged against its own
    // file alone.
    for (const rules::Rule& r : rules_.list()) rules_.remove(r.rule.id);
    const Json answer = imported(c.file);
    EXPECT_EQ(answer["errors"], c.errors) << c.name;
    EXPECT_EQ(answer["imported"], c.terms.size()) << c.name;
    EXPECT_EQ(terms(), c.terms) << c.name;
  }
}

TEST_F(RulesCsvApi, DuplicatesCountAsSkippedAndASecondImportAddsNothing) {
  // The third line differs from the first only in case, so it counts as a duplicate; the second
  // import finds all three already stored.
  const std::string file = "term\nAlpha\nBeta\nalpha\n";
  EXPECT_EQ(imported(file), (Json{{"imported", 2}, {"skipped", 1}, {"errors", Json::array()}}));
  EXPECT_EQ(imported(file), (Json{{"imported", 0}, {"skipped", 3}, {"errors", Json::array()}}));
  EXPECT_EQ(terms(), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(RulesCsvApi, ImportStopsAtItsRowAndSizeLimits) {
  std::string file = "term\n";
  // One data row more than the import accepts.
  for (std::size_t i = 1; i <= rules::kMaxImportRows + 1; ++i) file += "Begriff " + std::to_string(i) + "\n";
  const Json answer = imported(file);
  // The list holds 500 rules; the rows after that are refused one by one.
  EXPECT_EQ(answer["imported"], rules::kMaxRules);
  EXPECT_EQ(rules_.list().size(), rules::kMaxRules);
  const Json& errors = answer["errors"];
  ASSERT_FALSE(errors.empty());
  // The header at row 1 and the stored rules at rows 2 to 501 make row 502 the first one refused
  // for the rule limit.
  EXPECT_EQ(errors.front(), row_error(502, "rule_limit"));
  // Data row i sits at row i + 1, so the row past the limit is kMaxImportRows + 2, and it ends the
  // import with too_many_rows.
  EXPECT_EQ(errors.back(), row_error(rules::kMaxImportRows + 2, "too_many_rows"));
  // Rows 502 through kMaxImportRows + 1 each give one rule_limit error, kMaxImportRows − kMaxRules
  // of them, plus the single too_many_rows.
  EXPECT_EQ(errors.size(), rules::kMaxImportRows - rules::kMaxRules + 1);

  std::string big = "term\n";
  // One byte over the size limit is refused as a whole with 413.
  big.resize(rules::kMaxImportBytes + 1, 'x');
  const Json refused = body_of(import(big), 413);
  EXPECT_EQ(refused["error_code"], "RULE_IMPORT_TOO_LARGE");
  std::string fits = "term\nGrenzfall\n";
  // Padded with spaces to exactly the limit, the file is still read and its one term imports.
  fits.resize(rules::kMaxImportBytes, ' ');
  // The first half filled the store to its limit, so it is emptied before this import.
  for (const rules::Rule& r : rules_.list()) rules_.remove(r.rule.id);
  EXPECT_EQ(imported(fits)["imported"], 1);
}

TEST_F(RulesCsvApi, ExportImportsBackToTheSameRulesInBothLanguages) {
  // Terms that begin with a formula sign, carry separators, quotes or a line break, or already
  // begin with apostrophes, to test the export's guarding and quoting.
  const std::vector<std::string> terms_in = {"=SUMME(A1:A9)", "+49 30 1234", "-Rabatt", "@Kanzlei", "Müller; \"Sohn\", Erben",
                                             "'bleibt", "Zeile\r\nzwei", "'-AB", "''=Summe", "''bleibt auch"};
  for (const std::string& term : terms_in) {
    // Case sensitivity alternates with the term's length so both values pass through the round
    // trip.
    body_of(post("/api/rules", {{"term", term}, {"kind", "never_flag"}, {"case_sensitive", term.size() % 2 == 0}}), 201);
  }
  body_of(post("/api/rules", {{"term", "AZ-\\d{4}"}, {"kind", "always_flag"}, {"rule_type", "regex"}, {"label", "akte"}}), 201);
  body_of(post("/api/rules", {{"term", "Projekt Falke"}, {"kind", "always_flag"}, {"pii_type", "ORGANIZATION"}, {"whole_word", false}}), 201);
  // One disabled rule makes the enabled flag part of what must survive.
  rules_.set_enabled(rules_.list().front().rule.id, false);
  const Json before = body_of(get("/api/rules"), 200)["rules"];

  for (const std::string lang : {"en", "de"}) {
    const std::string csv = exported(lang);
    // The German export separates fields with semicolons and the English one with commas; either
    // way a leading equals sign gets an apostrophe in front.
    EXPECT_NE(csv.find(lang == "de" ? "\"'=SUMME(A1:A9)\";" : "\"'=SUMME(A1:A9)\","), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"'bleibt\""), std::string::npos) << "an apostrophe of the term itself stays";
    EXPECT_NE(csv.find("\"''-AB\""), std::string::npos) << "an apostrophe before a formula sign gets its own guard";
    EXPECT_NE(csv.find("\"'''=Summe\""), std::string::npos) << csv;
    for (const rules::Rule& r : rules_.list()) rules_.remove(r.rule.id);
    // Importing the export into an empty store must bring back every rule with no skip or error.
    EXPECT_EQ(imported(csv), (Json{{"imported", before.size()}, {"skipped", 0}, {"errors", Json::array()}})) << lang;
    const Json after = body_of(get("/api/rules"), 200)["rules"];
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Ids are assigned anew on import, so only they may differ.
      Json a = after[i], b = before[i];
      a.erase("id");
      b.erase("id");
      EXPECT_EQ(a, b) << lang;
    }
  }
  // A language other than the two is refused.
  EXPECT_EQ(get("/api/rules/export?lang=fr")->status, 400);
}

// In these cases a value starting with =, +, -, @ or a tab, after any apostrophes, gains one
// leading apostrophe, while apostrophes before any other character stay; reading strips exactly
// the one added, so ''@x is written '''@x and read back as ''@x.
TEST(RulesCsvField, TheFormulaGuardComesOffExactlyWhereItWasPut) {
  // value, field as written (without its quotes)
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Müller", "Müller"},       {"=1+1", "'=1+1"},         {"+49", "'+49"},
      {"-AB", "'-AB"},            {"@home", "'@home"},       {"\tx", "'\tx"},
      {"'-AB", "''-AB"},          {"'=1", "''=1"},           {"''@x", "'''@x"},
      {"'bleibt", "'bleibt"},     {"''bleibt", "''bleibt"},  {"'", "'"},
      {"''", "''"},               {"", ""},                  {"a=b", "a=b"},
  };
  for (const auto& [value, written] : cases) {
    EXPECT_EQ(util::csv_field(value), "\"" + written + "\"") << value;
    EXPECT_EQ(util::csv_field_value(written), value) << written;
  }
}

}  // namespace
}  // namespace veskor::backend::testing
