#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "anonymization/anonymizer.hpp"
#include "anonymization/person_identity.hpp"
#include "surfaces/person_words.hpp"

namespace veskor::backend::anonymization {
namespace {

// A PERSON detection of the `occurrence`-th (0-based) appearance of `surface`
// in an ASCII `text`.
SourceDetection person(const std::string& text, const std::string& surface, int occurrence = 0) {
  std::size_t at = text.find(surface);
  for (int i = 0; i < occurrence; ++i) at = text.find(surface, at + 1);
  EXPECT_NE(at, std::string::npos) << surface;
  static int next_id = 0;
  return SourceDetection{"p" + std::to_string(++next_id), at, at + surface.size(), "PERSON", "confirmed", 0.9,
                         std::nullopt};
}

TEST(PersonIdentity, ReadsTheNamePartsInEveryWrittenOrder) {
  struct Case {
    std::string surface;
    std::string family;
    std::vector<std::string> given;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"Maximilian Schr\u00f6der", "schr\u00f6der", {"maximilian"}, true},
      {"Herr Dr. Schr\u00f6der", "schr\u00f6der", {}, false},
      {"M. Schr\u00f6der", "schr\u00f6der", {"m"}, false},
      {"Allison, Timothy B.", "allison", {"timothy", "b"}, true},
      {"T. B. Allison", "allison", {"t", "b"}, false},
      {"Ursula von der Leyen", "von der leyen", {"ursula"}, true},
      {"Mrs.  Anna\tMeier", "meier", {"anna"}, true},
  };
  for (const Case& c : cases) {
    const auto name = parse_person_name(c.surface);
    ASSERT_TRUE(name.has_value()) << c.surface;
    EXPECT_EQ(name->family, c.family) << c.surface;
    EXPECT_EQ(name->given, c.given) << c.surface;
    EXPECT_EQ(name->whole, c.whole) << c.surface;
  }
  EXPECT_FALSE(parse_person_name("Herr M.").has_value());
  EXPECT_FALSE(parse_person_name("Dr.").has_value());
}

// The parts an export looks for in link targets: as written, without
// salutations, titles, particles and initials.
TEST(PersonIdentity, NamePartsAreTheWrittenOutNames) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Herr Bernhard Kowalczyk", {"Bernhard", "Kowalczyk"}},
      {"Allison, Timothy B.", {"Allison", "Timothy"}},
      {"Frau Dr. Ursula von der Leyen", {"Ursula", "Leyen"}},
      {"Anna-Lena  M\u00fcller", {"Anna-Lena", "M\u00fcller"}},
      {"M. M\u00fcller M\u00fcller", {"M\u00fcller"}},
      {"Herr M.", {}},
  };
  for (const auto& [surface, parts] : cases) EXPECT_EQ(surfaces::person_name_parts(surface), parts) << surface;
}

TEST(PersonIdentity, TheMentionsOfOnePersonShareOnePlaceholder) {
  ProjectMapping mapping;
  const std::string text =
      "Herr Becker wrote. Maximilian Becker signed, M. Becker paid, Becker left; Becker, Maximilian is on file.";
  const auto outcome = anonymize_text("d", text,
                                      {person(text, "Becker"), person(text, "Maximilian Becker"),
                                       person(text, "M. Becker"), person(text, "Becker", 3),
                                       person(text, "Becker, Maximilian")},
                                      {}, mapping);
  EXPECT_EQ(outcome.anonymized_text,
            "Herr [PERSON_1] wrote. [PERSON_1] signed, [PERSON_1] paid, [PERSON_1] left; [PERSON_1] is on file.");
  ASSERT_EQ(outcome.mapping.size(), 1u);
  EXPECT_EQ(outcome.mapping[0].original_text, "Maximilian Becker");
  EXPECT_EQ(outcome.mapping[0].occurrences, 5);
  ASSERT_EQ(outcome.clusters.size(), 1u);
  EXPECT_EQ(outcome.clusters[0].member_texts,
            (std::vector<std::string>{"Becker", "Maximilian Becker", "M. Becker", "Becker, Maximilian"}));

  // In another document of the project the family name alone is him too.
  const std::string later = "Mr Becker called again.";
  EXPECT_EQ(anonymize_text("e", later, {person(later, "Becker")}, {}, mapping).anonymized_text,
            "Mr [PERSON_1] called again.");
}

TEST(PersonIdentity, PeopleWhoShareAFamilyNameStayApart) {
  ProjectMapping mapping;
  const std::string text = "Anna Schmidt and Peter Schmidt came. A. Schmidt paid, P. Schmidt signed, Schmidt left.";
  const auto outcome = anonymize_text(
      "d", text,
      {person(text, "Anna Schmidt"), person(text, "Peter Schmidt"), person(text, "A. Schmidt"),
       person(text, "P. Schmidt"), person(text, "Schmidt", 4)},
      {}, mapping);
  // The initials tell them apart; the family name alone fits both and is an entity of its own.
  EXPECT_EQ(outcome.anonymized_text,
            "[PERSON_1] and [PERSON_2] came. [PERSON_1] paid, [PERSON_2] signed, [PERSON_3] left.");
  // A different initial is no one known.
  const std::string other = "K. Schmidt wrote.";
  EXPECT_EQ(anonymize_text("e", other, {person(other, "K. Schmidt")}, {}, mapping).anonymized_text,
            "[PERSON_4] wrote.");
}

TEST(PersonIdentity, AFamilyNameWithASalutationForAManAndOneForAWomanNamesNoOneKnown) {
  struct Case {
    std::string text;
    std::vector<std::string> mentions;  // in order; a repeated surface stands for its next occurrence
    std::string anonymized;
  };
  const std::vector<Case> cases = {
      // Two people of one family name, one of them known only by the family name.
      {"Maximilian Becker signed. Frau Becker paid, Herr Becker left.",
       {"Maximilian Becker", "Becker", "Becker"},
       "[PERSON_1] signed. Frau [PERSON_2] paid, Herr [PERSON_2] left."},
      {"Mrs. Dr. Becker wrote to Maximilian Becker; Mr Becker answered.",
       {"Becker", "Maximilian Becker", "Becker"},
       "Mrs. Dr. [PERSON_1] wrote to [PERSON_2]; Mr [PERSON_1] answered."},
      {"Maximilian Becker signed (Frau Becker paid), \"Herr Becker\" left.",
       {"Maximilian Becker", "Becker", "Becker"},
       "[PERSON_1] signed (Frau [PERSON_2] paid), \"Herr [PERSON_2]\" left."},
      // One salutation only: the family name is the one person known by a whole name.
      {"Maximilian Becker signed. Herr Becker paid, sehr geehrter Herr Dr. Becker.",
       {"Maximilian Becker", "Becker", "Becker"},
       "[PERSON_1] signed. Herr [PERSON_1] paid, sehr geehrter Herr Dr. [PERSON_1]."},
      // Initials still tell a whole name apart.
      {"Maximilian Becker signed. Frau Becker paid, Herr M. Becker left.",
       {"Maximilian Becker", "Becker", "M. Becker"},
       "[PERSON_1] signed. Frau [PERSON_2] paid, Herr [PERSON_1] left."},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    std::vector<SourceDetection> detections;
    std::map<std::string, int> seen;
    for (const std::string& mention : c.mentions) detections.push_back(person(c.text, mention, seen[mention]++));
    const auto outcome = anonymize_text("d", c.text, detections, {}, mapping);
    EXPECT_EQ(outcome.anonymized_text, c.anonymized) << c.text;
    // Every placeholder restores to a name written in the text.
    for (const auto& entry : outcome.mapping) {
      EXPECT_NE(c.text.find(entry.original_text), std::string::npos) << entry.original_text;
    }
  }
}

}  // namespace
}  // namespace veskor::backend::anonymization
