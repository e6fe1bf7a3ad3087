/*
 * Unit tests for finding placeholders in text and restoring them from a table of originals.
 * for_each_placeholder reports each exact bracketed placeholder as a byte range; RestoreTable is
 * filled either pair by pair or from a ProjectMapping, and find looks up only the exact stored
 * spelling. restore_text walks the text with a table and returns a TextRestore holding the
 * restored text, the number of replacements, the unmatched placeholders and one span per
 * replacement. The cases move from the strict scanner through bare and loosely written forms to a
 * full model answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "deanonymization/placeholder_scan.hpp"
#include "deanonymization/text_restore.hpp"

namespace veskor::backend::deanonymization {
namespace {

// Collects the substrings for the half-open byte ranges [b, e) that the scanner reports, in the
// order it reports them.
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
  // The label may hold underscores and may end in one ("[PERSON__1]" is found), but it must be
  // uppercase and non-empty and be followed by an underscore, a number and "]". Truncated input
  // must yield nothing and must not read past the end.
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

// A later add for the same placeholder replaces the earlier value, as the next test checks.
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
  // Unknown placeholders keep their text and are listed once each, in the order they first appear;
  // "PERSON_1" without brackets still counts as a replacement.
  const std::vector<Case> cases = {
      {"plain", "Dear [PERSON_1],", "Dear Anna Meier,", 1, {}},
      {"inside a word", "[PERSON_1]s Brief an [CITY_1]er Freunde", "Anna Meiers Brief an Kölner Freunde", 2, {}},
      {"repeated", "[PERSON_1] [PERSON_1]\n[PERSON_1]", "Anna Meier Anna Meier\nAnna Meier", 3, {}},
      {"unknown, listed once in order", "[PERSON_9] [EMAIL_1] [ORG_2] [PERSON_9]",
       "[PERSON_9] anna@example.org [ORG_2] [PERSON_9]", 1, {"[PERSON_9]", "[ORG_2]"}},
      {"not a placeholder", "[PERSON_] PERSON_1x [PERSON1] [Anlage 2]", "[PERSON_] PERSON_1x [PERSON1] [Anlage 2]", 0,
       {}},
      {"bare", "Dear PERSON_1,", "Dear Anna Meier,", 1, {}},
      {"multibyte around", "\xF0\x9F\x98\x80[CITY_1]\xC3\xA4", "\xF0\x9F\x98\x80K\xC3\xB6ln\xC3\xA4", 1, {}},
      {"empty", "", "", 0, {}},
  };
  for (const Case& c : cases) {
    const TextRestore r = restore_text(c.text, table);
    EXPECT_EQ(r.restored_text, c.restored) << c.name;
    EXPECT_EQ(r.replacements_made, c.replacements) << c.name;
    EXPECT_EQ(r.unmatched_placeholders, c.unmatched) << c.name;
    // Only replacements get spans here, so unmatched placeholders add none.
    EXPECT_EQ(static_cast<std::int64_t>(r.spans.size()), c.replacements) << c.name;
  }
}

// Placeholders are found by their label and number as well as by their text;
// both ways must answer the same entry: the last value added for a
// placeholder, a label with underscores of its own or one that is the end
// of another, numbers far beyond the table's size, and forms that are not
// the anonymizer's own.
TEST(TextRestore, FindsEveryEntryByLabelAndNumberAsByText) {
  // "[CARD_2]" is the tail of "[ID_CARD_2]", and both must keep their own values. 1234567890 still
  // fits in a signed 32-bit int.
  const RestoreTable table = table_of({{"[PERSON_1]", "Anna Meier"},
                                       {"[PERSON_1]", "Anna Meier-Berg"},
                                       {"[ID_CARD_2]", "T22000129"},
                                       {"[CARD_2]", "4111 1111"},
                                       {"[PERSON_987654321]", "Jonas Berg"},
                                       {"[PERSON_1234567890]", "Eva Roth"},
                                       {"[ORG_0]", "Beispiel GmbH"},
                                       {"[Anlage_3]", "Vertrag"}});
  struct Case {
    const char* placeholder;
    const char* original;  // nullptr: none
  };
  const std::vector<Case> cases = {
      {"[PERSON_1]", "Anna Meier-Berg"},  {"[ID_CARD_2]", "T22000129"}, {"[CARD_2]", "4111 1111"},
      {"[PERSON_987654321]", "Jonas Berg"}, {"[PERSON_1234567890]", "Eva Roth"},
      {"[ORG_0]", "Beispiel GmbH"},       {"[Anlage_3]", "Vertrag"},    {"[PERSON_2]", nullptr},
      {"[PERSON_01]", nullptr},           {"[ID_CARD_1]", nullptr},    {"[CARD_3]", nullptr},
      {"[PERSON_]", nullptr},             {"[_1]", nullptr},           {"PERSON_1", nullptr},
  };
  for (const Case& c : cases) {
    // find answers only the exact stored spelling, so "[PERSON_01]" and "PERSON_1" give nullptr
    // here.
    const std::string* found = table.find(c.placeholder);
    if (!c.original) {
      EXPECT_EQ(found, nullptr) << c.placeholder;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.placeholder;
    EXPECT_EQ(*found, c.original) << c.placeholder;
    // The parentheses delimit the placeholder, so restore_text's lookup by label and number is
    // checked against what find answered.
    const TextRestore r = restore_text(std::string("(") + c.placeholder + ")", table);
    EXPECT_EQ(r.restored_text, std::string("(") + c.original + ")") << c.placeholder;
  }
}

// The project's mapping for the table of written forms: a label renamed by
// the user ([KLIENT_1] superseding [PERSON_3]), a custom label with an
// underscore of its own, and two custom labels ("KUNDE", "KUNDE_") whose
// placeholders only differ in the underscores a model may rewrite, and a
// label renamed to one that differs only in an underscore.
RestoreTable written_forms_table() {
  anonymization::ProjectMapping mapping;
  // superseded_by marks an entry that another placeholder has replaced. The record still goes into
  // the mapping, so its placeholder keeps restoring.
  auto entry = [&](std::string placeholder, std::string original, std::optional<std::string> superseded_by = {}) {
    anonymization::MappingRecord record;
    record.placeholder = std::move(placeholder);
    record.original_text = std::move(original);
    record.superseded_by = std::move(superseded_by);
    mapping.entries.push_back(std::move(record));
  };
  entry("[PERSON_1]", "Anna Meier");
  entry("[PERSON_2]", "Jonas Berg");
  entry("[PERSON_4]", "Eva Roth");
  entry("[EMAIL_1]", "anna@example.org");
  entry("[IBAN_1]", "DE89 3704 0044 0532 0130 00");
  entry("[PERSON_3]", "Paul Lenz", "[KLIENT_1]");
  entry("[KLIENT_1]", "Paul Lenz");
  entry("[AKTEN_ZEICHEN_12]", "4 O 117/25");
  // These two differ only in an underscore, so a loose "[kunde 1]" could mean either and is named
  // as unmatched instead of restored.
  entry("[KUNDE_1]", "Firma Alpha");
  entry("[KUNDE__1]", "Firma Beta");
  // Both candidates for a loose "[zeuge 1]" share one original, so that form still restores.
  entry("[ZEUGE_1]", "Karl Ott", "[ZEUGE__1]");
  entry("[ZEUGE__1]", "Karl Ott");
  return RestoreTable(mapping);
}

// Each form a model may write, alone in a sentence: the value it restores
// to, or nothing when it must come back unchanged and be named as unmatched,
// or stay unchanged as ordinary text.
struct WrittenForm {
  std::string written;
  std::optional<std::string> restored;  // nothing: left as written
  // Only read when restored is empty; a form left as written with this false is taken for ordinary
  // text.
  bool named = false;                   // left and listed as unmatched
};

const std::vector<WrittenForm>& written_forms() {
  // Built once on the first call. Bracketed forms accept any case, spaces, hyphens, escaped
  // underscores and brackets, and leading zeros ("[Person - 004]" gives PERSON_4). Bare forms
  // restore only in the anonymizer's uppercase spelling, as a word on their own, and are named
  // only when the table knows their label.
  static const std::vector<WrittenForm> forms = {
      {"[PERSON_1]", "Anna Meier"},
      {"[person_2]", "Jonas Berg"},
      {"[Person_4]", "Eva Roth"},
      {"[ EMAIL_1 ]", "anna@example.org"},
      {"[PERSON 1]", "Anna Meier"},
      {"[PERSON-1]", "Anna Meier"},
      {"[\tperson \xC2\xA0 1 ]", "Anna Meier"},
      {"\\[PERSON\\_1\\]", "Anna Meier"},
      {"[PERSON\\_1]", "Anna Meier"},
      {"[PERSON_01]", "Anna Meier"},
      {"[Person - 004]", "Eva Roth"},
      {"**[PERSON_1]**", "**Anna Meier**"},
      {"*[iban_1]*", "*DE89 3704 0044 0532 0130 00*"},
      {"_[Email 1]_", "_anna@example.org_"},
      {"[Klient_1]", "Paul Lenz"},
      {"[person 3]", "Paul Lenz"},
      {"[Akten Zeichen 12]", "4 O 117/25"},
      {"[akten-zeichen\\_012]", "4 O 117/25"},
      {"[KUNDE_1]", "Firma Alpha"},
      {"[KUNDE__1]", "Firma Beta"},
      {"[kunde 1]", std::nullopt, true},
      {"[zeuge 1]", "Karl Ott"},
      {"[PERSON_9]", std::nullopt, true},
      {"[person 9]", std::nullopt, true},
      {"\\[PERSON\\_9\\]", std::nullopt, true},
      {"[Klient_2]", std::nullopt, true},
      {"[ORG_7]", std::nullopt, true},
      {"[Mandant_3]", std::nullopt, true},
      {"[siehe Anlage\\_2]", std::nullopt, true},
      {"[Abb-3]", std::nullopt, false},
      {"[PERSON_0]", std::nullopt, true},
      {"[Anlage 2]", std::nullopt, false},
      // The bracket left over stays; the placeholder is restored.
      {"[PERSON_1", "[Anna Meier"},
      {"[PERSON1]", std::nullopt, false},
      {"[_1]", std::nullopt, false},
      {"[PERSON 1 2]", std::nullopt, false},
      // Without the brackets: the anonymizer's own spelling, as a word.
      {"PERSON_2", "Jonas Berg"},
      {"**PERSON_1**", "**Anna Meier**"},
      {"PERSON_3", "Paul Lenz"},
      {"AKTEN_ZEICHEN_12", "4 O 117/25"},
      {"KUNDE_1", "Firma Alpha"},
      {"KUNDE__1", "Firma Beta"},
      {"ZEUGE_1", "Karl Ott"},
      {"PERSON_02", "Jonas Berg"},
      {"PERSON_99", std::nullopt, true},
      {"KLIENT_2", std::nullopt, true},
      {"ORG_7", std::nullopt, false},
      {"HTTP_2", std::nullopt, false},
      {"MY_PERSON_2X", std::nullopt, false},
      {"MY_PERSON_2", std::nullopt, false},
      {"PERSON_2X", std::nullopt, false},
      {"PERSON_2_3", std::nullopt, false},
      {"XPERSON_2", std::nullopt, false},
      {"\xC3\x84PERSON_2", std::nullopt, false},
      {"PERSON_2\xC3\xA4", std::nullopt, false},
      {"person_2", std::nullopt, false},
      {"PERSON 2", std::nullopt, false},
  };
  return forms;
}

TEST(TextRestore, WrittenFormsRestoreOrAreNamed) {
  const RestoreTable table = written_forms_table();
  for (const WrittenForm& form : written_forms()) {
    SCOPED_TRACE(form.written);
    // The form is set inside a sentence so spaces and a comma border it, as in a model's answer.
    const TextRestore r = restore_text("Sehr geehrte " + form.written + ", danke.", table);
    if (form.restored) {
      EXPECT_EQ(r.restored_text, "Sehr geehrte " + *form.restored + ", danke.");
      EXPECT_EQ(r.replacements_made, 1);
      EXPECT_TRUE(r.unmatched_placeholders.empty());
    } else {
      EXPECT_EQ(r.restored_text, "Sehr geehrte " + form.written + ", danke.");
      EXPECT_EQ(r.replacements_made, 0);
      // The expected unmatched name is the written form after any leading asterisks and
      // underscores are dropped.
      EXPECT_EQ(r.unmatched_placeholders, form.named ? std::vector<std::string>{form.written.substr(
                                                           form.written.find_first_not_of("*_"))}
                                                     : std::vector<std::string>{});
    }
  }
}

TEST(TextRestore, AModelsAnswerIsRestoredWithNothingLeftUnnamed) {
  const std::string answer =
      "Sehr geehrter [person_2],\n[Person_4] schreibt an [ EMAIL_1 ]: **[PERSON_1]** zahlt auf [IBAN_1].\n"
      "Gruss, \\[PERSON\\_1\\] und [PERSON_9] und [person 9] und [PERSON_9].";
  const TextRestore r = restore_text(answer, written_forms_table());
  EXPECT_EQ(r.restored_text,
            "Sehr geehrter Jonas Berg,\nEva Roth schreibt an anna@example.org: **Anna Meier** zahlt auf "
            "DE89 3704 0044 0532 0130 00.\nGruss, Anna Meier und [PERSON_9] und [person 9] und [PERSON_9].");
  // The six are [person_2], [Person_4], [ EMAIL_1 ], [PERSON_1] inside the bold marks, [IBAN_1]
  // and the escaped [PERSON_1].
  EXPECT_EQ(r.replacements_made, 6);
  // Unmatched names are kept by spelling: "[PERSON_9]" and "[person 9]" each appear once, and the
  // second "[PERSON_9]" is not repeated.
  EXPECT_EQ(r.unmatched_placeholders, (std::vector<std::string>{"[PERSON_9]", "[person 9]"}));
  ASSERT_EQ(r.spans.size(), 6u);
  // Spans are byte offsets into the input, so the sixth one covers the escaped spelling with its
  // backslashes.
  EXPECT_EQ(answer.substr(r.spans[5].begin, r.spans[5].end - r.spans[5].begin), "\\[PERSON\\_1\\]");
}

TEST(TextRestore, WrittenFormsRestoreAlongsideBracketlessOnes) {
  const TextRestore r = restore_text("PERSON_1 an [person-2] und \\[EMAIL\\_1\\]", written_forms_table());
  EXPECT_EQ(r.restored_text, "Anna Meier an Jonas Berg und anna@example.org");
  EXPECT_EQ(r.replacements_made, 3);
}

TEST(TextRestore, SupersededPlaceholdersStillRestore) {
  // A label rename made [KLIENT_1] the active placeholder of the entity;
  // answers written before the rename still carry [PERSON_1].
  anonymization::ProjectMapping mapping;
  anonymization::MappingRecord old_entry;
  old_entry.placeholder = "[PERSON_1]";
  old_entry.original_text = "Anna Meier";
  old_entry.superseded_by = "[KLIENT_1]";
  // The copy keeps the original text; only the placeholder changes, and superseded_by is cleared
  // so this one is the active entry.
  anonymization::MappingRecord active = old_entry;
  active.placeholder = "[KLIENT_1]";
  active.superseded_by.reset();
  mapping.entries = {old_entry, active};
  const TextRestore r = restore_text("[PERSON_1] / [KLIENT_1]", RestoreTable(mapping));
  EXPECT_EQ(r.restored_text, "Anna Meier / Anna Meier");
  EXPECT_EQ(r.replacements_made, 2);
  EXPECT_TRUE(r.unmatched_placeholders.empty());
}

// A placeholder whose brackets the model dropped is restored wherever it
// stands as a word of its own, or listed when the table has its label but
// not its number; inside a longer word or identifier it is ordinary text.
TEST(TextRestore, BarePlaceholdersAreRestoredOrListedNeverLeftUnsaid) {
  const RestoreTable table = table_of({{"[PERSON_1]", "Anna Meier"}, {"[PERSON_2]", "Jonas Berg"}});
  struct Case {
    const char* name;
    std::string text;
    std::string restored;
    std::vector<std::string> unmatched;
  };
  // A closing bracket, an apostrophe, a hyphen or a line break ends a bare word. Letters, digits
  // and underscores next to it do not, and neither do the multi-byte bytes before or after it.
  // Unknown bare and bracketed forms are listed once per spelling.
  const std::vector<Case> cases = {
      {"the whole text", "PERSON_2", "Jonas Berg", {}},
      {"at the start", "PERSON_2 schreibt.", "Jonas Berg schreibt.", {}},
      {"at the end", "Gruss an PERSON_2", "Gruss an Jonas Berg", {}},
      {"beside punctuation", "(PERSON_2), \"PERSON_1\"; PERSON_2's PERSON_1-Akte: PERSON_2.",
       "(Jonas Berg), \"Anna Meier\"; Jonas Berg's Anna Meier-Akte: Jonas Berg.", {}},
      {"across lines", "PERSON_1\nPERSON_2\r\n\tPERSON_1", "Anna Meier\nJonas Berg\r\n\tAnna Meier", {}},
      {"beside a bracketed one", "[PERSON_1]PERSON_2", "Anna MeierJonas Berg", {}},
      {"unknown beside known, bracketed and bare", "PERSON_2 und [PERSON_99] und PERSON_99 und PERSON_99",
       "Jonas Berg und [PERSON_99] und PERSON_99 und PERSON_99", {"[PERSON_99]", "PERSON_99"}},
      {"inside identifiers", "MY_PERSON_2X PERSON_2X XPERSON_2 PERSON_2_1 PERSON_2PERSON_1 PERSON_12a",
       "MY_PERSON_2X PERSON_2X XPERSON_2 PERSON_2_1 PERSON_2PERSON_1 PERSON_12a", {}},
      {"after a letter with an accent", "\xC3\xA9PERSON_2 PERSON_2\xC3\xA9", "\xC3\xA9PERSON_2 PERSON_2\xC3\xA9", {}},
      {"another label", "HTTP_2 und ORG_1", "HTTP_2 und ORG_1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextRestore r = restore_text(c.text, table);
    EXPECT_EQ(r.restored_text, c.restored);
    EXPECT_EQ(r.unmatched_placeholders, c.unmatched);
    // Every replacement has exactly one span, also when bare and bracketed forms mix.
    EXPECT_EQ(static_cast<std::size_t>(r.replacements_made), r.spans.size());
  }
}

}  // namespace
}  // namespace veskor::backend::deanonymization
