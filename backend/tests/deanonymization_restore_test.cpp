#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deanonymization/placeholder_scan.hpp"
#include "deanonymization/text_restore.hpp"

namespace veskor::backend::deanonymization {
namespace {

std::vector<std::string> placeholders_in(std::string_view text) {
  std::vector<std::string> found;
  for_each_placeholder(text, [&](std::size_t b, std::size_t e) { found.emplace_back(text.substr(b, e - b)); });
  return found;
}

TEST(PlaceholderScan, OnlyTheExactFormIsAPlaceholder) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"[PERSON_1] and [A_12]", {"[PERSON_1]", "[A_12]"}},
      {"[ID_CARD_3]", {"[ID_CARD_3]"}},
      {"[person_1] [PERSON_] [_1] [1_PERSON] [PERSON1] [P-1] [PERSON_1", {}},
      {"[[PERSON_1]]", {"[PERSON_1]"}},
      {"x[EMAIL_2]y[EMAIL_2]", {"[EMAIL_2]", "[EMAIL_2]"}},
      {"[PERSON_1 ] [PERSON_ 1] [PERSON__1]", {"[PERSON__1]"}},
      {"", {}},
      {"[", {}},
      {"[A", {}},
      {"[A_", {}},
      {"[A_1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeholders_in(c.text), c.found) << c.text;
}

RestoreTable table_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  RestoreTable table;
  for (const auto& [placeholder, original] : entries) table.add(placeholder, original);
  return table;
}

TEST(TextRestore, ReplacesKnownPlaceholdersAndCountsExactly) {
  const RestoreTable table =
      table_of({{"[PERSON_1]", "Anna Meier"}, {"[EMAIL_1]", "anna@example.org"}, {"[CITY_1]", "Köln"}});
  struct Case {
    const char* name;
    std::string text;
    std::string restored;
    std::int64_t replacements;
    std::vector<std::string> unmatched;
  };
  const std::vector<Case> cases = {
      {"plain", "Dear [PERSON_1],", "Dear Anna Meier,", 1, {}},
      {"inside a word", "[PERSON_1]s Brief an [CITY_1]er Freunde", "Anna Meiers Brief an Kölner Freunde", 2, {}},
      {"repeated", "[PERSON_1] [PERSON_1]\n[PERSON_1]", "Anna Meier Anna Meier\nAnna Meier", 3, {}},
      {"unknown, listed once in order", "[PERSON_9] [EMAIL_1] [ORG_2] [PERSON_9]",
       "[PERSON_9] anna@example.org [ORG_2] [PERSON_9]", 1, {"[PERSON_9]", "[ORG_2]"}},
      {"not a placeholder", "[person_1] [PERSON_] PERSON_1", "[person_1] [PERSON_] PERSON_1", 0, {}},
      {"multibyte around", "\xF0\x9F\x98\x80[CITY_1]\xC3\xA4", "\xF0\x9F\x98\x80K\xC3\xB6ln\xC3\xA4", 1, {}},
      {"empty", "", "", 0, {}},
  };
  for (const Case& c : cases) {
    const TextRestore r = restore_text(c.text, table);
    EXPECT_EQ(r.restored_text, c.restored) << c.name;
    EXPECT_EQ(r.replacements_made, c.replacements) << c.name;
    EXPECT_EQ(r.unmatched_placeholders, c.unmatched) << c.name;
    EXPECT_EQ(static_cast<std::int64_t>(r.spans.size()), c.replacements) << c.name;
  }
}

TEST(TextRestore, SupersededPlaceholdersStillRestore) {
  // A label rename made [KLIENT_1] the active placeholder of the entity;
  // answers written before the rename still carry [PERSON_1].
  anonymization::ProjectMapping mapping;
  anonymization::MappingRecord old_entry;
  old_entry.placeholder = "[PERSON_1]";
  old_entry.original_text = "Anna Meier";
  old_entry.superseded_by = "[KLIENT_1]";
  anonymization::MappingRecord active = old_entry;
  active.placeholder = "[KLIENT_1]";
  active.superseded_by.reset();
  mapping.entries = {old_entry, active};
  const TextRestore r = restore_text("[PERSON_1] / [KLIENT_1]", RestoreTable(mapping));
  EXPECT_EQ(r.restored_text, "Anna Meier / Anna Meier");
  EXPECT_EQ(r.replacements_made, 2);
  EXPECT_TRUE(r.unmatched_placeholders.empty());
}

TEST(TextRestore, BracketlessFormsOnlyWhenAskedAndOnlyKnownWholeWords) {
  const RestoreTable table = table_of({{"[PERSON_1]", "Anna Meier"}});
  const std::string text = "PERSON_1 met [PERSON_1]; XPERSON_1 and PERSON_12 and PERSON_2 stay.";
  const TextRestore strict = restore_text(text, table);
  EXPECT_EQ(strict.restored_text, "PERSON_1 met Anna Meier; XPERSON_1 and PERSON_12 and PERSON_2 stay.");
  const TextRestore loose = restore_text(text, table, {.allow_bracketless = true});
  EXPECT_EQ(loose.restored_text, "Anna Meier met Anna Meier; XPERSON_1 and PERSON_12 and PERSON_2 stay.");
  EXPECT_EQ(loose.replacements_made, 2);
  EXPECT_TRUE(loose.unmatched_placeholders.empty());
}

}  // namespace
}  // namespace veskor::backend::deanonymization
