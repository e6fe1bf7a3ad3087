#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "anonymization/anonymizer.hpp"
#include "anonymization/person_identity.hpp"
#include "deanonymization/text_restore.hpp"
#include "detection/pattern_stage.hpp"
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

// One person, one placeholder, whatever form the detector found the name
// in: the whole name, salutation and family name, initial and family name;
// initials written together or apart.
TEST(PersonIdentity, EveryFormOfOneNameIsOnePerson) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Maximilian Schr\u00f6der wohnt in K\u00f6ln.\nHerr Schr\u00f6der hat gestern angerufen.\n"
       "Gez. M. Schr\u00f6der",
       "[PERSON_1] wohnt in [LOCATION_1].\nHerr [PERSON_1] hat gestern angerufen.\nGez. [PERSON_1]"},
      {"As B.R. Donald showed, the method holds; B. R. Donald later doubted it.",
       "As [PERSON_1] showed, the method holds; [PERSON_1] later doubted it."},
      {"C.G. Levey and M. Okafor wrote the first draft. C. G. Levey revised it.",
       "[PERSON_1] and [PERSON_2] wrote the first draft. [PERSON_1] revised it."},
  };
  for (const Case& c : cases) {
    std::vector<SourceDetection> found;
    for (const detection::Detection& d : detection::run_pattern_stage(c.text)) {
      found.push_back(SourceDetection{"x" + std::to_string(found.size()), d.start, d.end, d.pii_type, "confirmed",
                                      d.confidence, std::nullopt});
    }
    ProjectMapping mapping;
    EXPECT_EQ(anonymize_text("d", c.text, found, {}, mapping).anonymized_text, c.expected) << c.text;
  }
  // Read alike: initials joined by periods are initials.
  for (const std::string surface : {"B.R. Donald", "B. R. Donald", "C.G. Levey"}) {
    const auto name = parse_person_name(surface);
    ASSERT_TRUE(name.has_value()) << surface;
    EXPECT_EQ(name->given.size(), 2u) << surface;
    EXPECT_FALSE(name->whole) << surface;
  }
}

// "Herr zu Stolberg", "Mr di Stefano": the particles belong to the family
// name, with or without a given name, and the particle form, the whole name
// and the family name alone are one person.
TEST(PersonIdentity, TheParticlesBelongToTheFamilyName) {
  struct Case {
    std::string surface;
    std::string family;
    std::vector<std::string> given;
  };
  const std::vector<Case> cases = {
      {"zu Stolberg", "zu stolberg", {}},
      {"Herr zu Stolberg", "zu stolberg", {}},
      {"ter Horst", "ter horst", {}},
      {"di Stefano", "di stefano", {}},
      {"Marco di Stefano", "di stefano", {"marco"}},
      {"de la Fuente", "de la fuente", {}},
      {"Van Morrison", "morrison", {"van"}},
  };
  for (const Case& c : cases) {
    const auto name = parse_person_name(c.surface);
    ASSERT_TRUE(name.has_value()) << c.surface;
    EXPECT_EQ(name->family, c.family) << c.surface;
    EXPECT_EQ(name->given, c.given) << c.surface;
  }

  const std::vector<std::pair<std::string, std::vector<std::string>>> texts = {
      {"Friedrich zu Stolberg schrieb. Herr zu Stolberg bat um Antwort; Stolberg wartet.",
       {"Friedrich zu Stolberg", "zu Stolberg", "Stolberg"}},
      {"Frau ter Horst rief an. Wiebke ter Horst bleibt.", {"ter Horst", "Wiebke ter Horst"}},
      {"Mr di Stefano agreed and Marco di Stefano signed.", {"di Stefano", "Marco di Stefano"}},
  };
  for (const auto& [text, surfaces] : texts) {
    ProjectMapping mapping;
    std::vector<SourceDetection> found;
    std::size_t from = 0;
    for (const std::string& surface : surfaces) {
      const std::size_t at = text.find(surface, from);
      ASSERT_NE(at, std::string::npos) << surface;
      found.push_back(SourceDetection{"q" + std::to_string(found.size()), at, at + surface.size(), "PERSON",
                                      "confirmed", 0.9, std::nullopt});
      from = at + surface.size();
    }
    const auto outcome = anonymize_text("d", text, found, {}, mapping);
    EXPECT_EQ(outcome.mapping.size(), 1u) << text << " -> " << outcome.anonymized_text;
    EXPECT_EQ(outcome.anonymized_text.find("zu [PERSON"), std::string::npos) << outcome.anonymized_text;
  }
}

TEST(PersonIdentity, AGivenNameAloneIsTheOnePersonWhoBearsIt) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, int>> mentions;  // surface, its occurrence
    std::string anonymized;
  };
  const std::vector<Case> cases = {
      {"Von: Almut Bellmann\nHallo Almut, danke dir.", {{"Almut Bellmann", 0}, {"Almut", 1}},
       "Von: [PERSON_1]\nHallo [PERSON_1], danke dir."},
      {"Hi Rebecca, thanks. Rebecca Stone wrote back.", {{"Rebecca", 0}, {"Rebecca Stone", 0}},
       "Hi [PERSON_1], thanks. [PERSON_1] wrote back."},
      // Two people bear it: the given name alone is neither.
      {"Almut Bellmann und Almut Kreye kamen. Hallo Almut!",
       {{"Almut Bellmann", 0}, {"Almut Kreye", 0}, {"Almut", 2}},
       "[PERSON_1] und [PERSON_2] kamen. Hallo [PERSON_3]!"},
      // After a salutation the word is a family name.
      {"Thomas Becker kam. Herr Thomas zahlte.", {{"Thomas Becker", 0}, {"Thomas", 1}},
       "[PERSON_1] kam. Herr [PERSON_2] zahlte."},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    std::vector<SourceDetection> detections;
    for (const auto& [surface, occurrence] : c.mentions) detections.push_back(person(c.text, surface, occurrence));
    std::sort(detections.begin(), detections.end(),
              [](const SourceDetection& a, const SourceDetection& b) { return a.start < b.start; });
    EXPECT_EQ(anonymize_text("d", c.text, detections, {}, mapping).anonymized_text, c.anonymized) << c.text;
  }
  // In a later letter of the project the given name alone is her too.
  ProjectMapping mapping;
  const std::string first = "Von: Almut Bellmann";
  anonymize_text("a", first, {person(first, "Almut Bellmann")}, {}, mapping);
  const std::string later = "Liebe Almut, bis bald.";
  EXPECT_EQ(anonymize_text("b", later, {person(later, "Almut")}, {}, mapping).anonymized_text,
            "Liebe [PERSON_1], bis bald.");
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
      // "Maximilian" is a man's name: "Herr Becker" is him, "Frau Becker" someone else.
      {"Maximilian Becker signed. Frau Becker paid, Herr Becker left.",
       {"Maximilian Becker", "Becker", "Becker"},
       "[PERSON_1] signed. Frau [PERSON_2] paid, Herr [PERSON_1] left."},
      {"Mrs. Dr. Becker wrote to Maximilian Becker; Mr Becker answered.",
       {"Becker", "Maximilian Becker", "Becker"},
       "Mrs. Dr. [PERSON_1] wrote to [PERSON_2]; Mr [PERSON_2] answered."},
      {"Maximilian Becker signed (Frau Becker paid), \"Herr Becker\" left.",
       {"Maximilian Becker", "Becker", "Becker"},
       "[PERSON_1] signed (Frau [PERSON_2] paid), \"Herr [PERSON_1]\" left."},
      // A given name of both sexes does not rule a salutation out.
      {"Kim Becker signed. Frau Becker paid.", {"Kim Becker", "Becker"}, "[PERSON_1] signed. Frau [PERSON_1] paid."},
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

TEST(PersonIdentity, TheSalutationPicksThePersonOfItsSexAmongOneFamily) {
  struct Case {
    std::string text;
    std::vector<std::string> mentions;
    std::string anonymized;
  };
  const std::vector<Case> cases = {
      {"Maria Schroeder und Klaus Schroeder kamen. Frau Schroeder ist erreichbar, Herr Schroeder nicht.",
       {"Maria Schroeder", "Klaus Schroeder", "Schroeder", "Schroeder"},
       "[PERSON_1] und [PERSON_2] kamen. Frau [PERSON_1] ist erreichbar, Herr [PERSON_2] nicht."},
      {"Mr. Schroeder and Mrs. Schroeder met Klaus Schroeder and Maria Schroeder.",
       {"Schroeder", "Schroeder", "Klaus Schroeder", "Maria Schroeder"},
       "Mr. [PERSON_1] and Mrs. [PERSON_2] met [PERSON_1] and [PERSON_2]."},
      // The bare family name fits both and stays apart from them.
      {"Maria Schroeder und Klaus Schroeder kamen; Schroeder zahlte.",
       {"Maria Schroeder", "Klaus Schroeder", "Schroeder"},
       "[PERSON_1] und [PERSON_2] kamen; [PERSON_3] zahlte."},
      // Two women of one family: "Frau Schroeder" is neither.
      {"Maria Schroeder und Anna Schroeder kamen. Frau Schroeder zahlte.",
       {"Maria Schroeder", "Anna Schroeder", "Schroeder"},
       "[PERSON_1] und [PERSON_2] kamen. Frau [PERSON_3] zahlte."},
      // A bare mention beside the one person known is that person.
      {"Maria Schroeder leitet das Team. Frau Schroeder hat Zeit.",
       {"Maria Schroeder", "Schroeder"},
       "[PERSON_1] leitet das Team. Frau [PERSON_1] hat Zeit."},
      // Family name first: the first word is the family name.
      {"Nguyen Van An is registered. Mr. Nguyen called.",
       {"Nguyen Van An", "Nguyen"},
       "[PERSON_1] is registered. Mr. [PERSON_1] called."},
      {"Nagy Bence ist angemeldet. Herr Nagy rief an.",
       {"Nagy Bence", "Nagy"},
       "[PERSON_1] ist angemeldet. Herr [PERSON_1] rief an."},
      // The one a greeting addresses is not the one named right after its
      // comma, there or later; the address above the greeting is.
      {"Dear Mr. Chen, Chen Jianguo will sign. Mr. Chen may keep the copy.",
       {"Chen", "Chen Jianguo", "Chen"},
       "Dear Mr. [PERSON_1], [PERSON_2] will sign. Mr. [PERSON_1] may keep the copy."},
      {"Hallo Frau Eilers, Gesa Eilers kommt später.",
       {"Eilers", "Gesa Eilers"},
       "Hallo Frau [PERSON_1], [PERSON_2] kommt später."},
      {"Sehr geehrter Herr Wang, Wang Lei wird unterschreiben.",
       {"Wang", "Wang Lei"},
       "Sehr geehrter Herr [PERSON_1], [PERSON_2] wird unterschreiben."},
      {"Chen Jianguo\n12 Harbour Road\n\nDear Mr. Chen, thank you for the call.",
       {"Chen Jianguo", "Chen"},
       "[PERSON_1]\n12 Harbour Road\n\nDear Mr. [PERSON_1], thank you for the call."},
      {"Nagy Bence, Herr Nagy und Frau Kiss kamen.",
       {"Nagy Bence", "Nagy", "Kiss"},
       "[PERSON_1], Herr [PERSON_1] und Frau [PERSON_2] kamen."},
      // "Mx" names no sex: never the person of "Ms" or "Mr".
      {"Guests: Robin Ashdown and Helen Ashdown. Dear Mx Ashdown, Ms Ashdown asked.",
       {"Robin Ashdown", "Helen Ashdown", "Ashdown", "Ashdown"},
       "Guests: [PERSON_1] and [PERSON_2]. Dear Mx [PERSON_3], Ms [PERSON_4] asked."},
      // An office noun between the salutation and the name.
      {"Frau Direktorin Quast rief an. Herr Quast nicht.",
       {"Quast", "Quast"},
       "Frau Direktorin [PERSON_1] rief an. Herr [PERSON_2] nicht."},
      {"Mx Quast rief an, Frau Quast nicht, Herr Quast auch nicht.",
       {"Quast", "Quast", "Quast"},
       "Mx [PERSON_1] rief an, Frau [PERSON_2] nicht, Herr [PERSON_3] auch nicht."},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    std::vector<SourceDetection> detections;
    // Each mention where it stands on its own: "Schroeder" is not the one in
    // "Maria Schroeder" found before it.
    for (const std::string& mention : c.mentions) {
      for (int occurrence = 0;; ++occurrence) {
        const SourceDetection candidate = person(c.text, mention, occurrence);
        const bool inside = std::any_of(detections.begin(), detections.end(), [&](const SourceDetection& d) {
          return d.start < candidate.end && candidate.start < d.end;
        });
        if (!inside) {
          detections.push_back(candidate);
          break;
        }
      }
    }
    std::sort(detections.begin(), detections.end(),
              [](const SourceDetection& a, const SourceDetection& b) { return a.start < b.start; });
    EXPECT_EQ(anonymize_text("d", c.text, detections, {}, mapping).anonymized_text, c.anonymized) << c.text;
  }

  // With "Frau" and "Herr" before one family name, a given name of both
  // sexes is neither of them: Kim's placeholder is never given to two people.
  {
    ProjectMapping both;
    const std::string text = "Kim Becker signed. Frau Becker paid, Herr Becker left.";
    const auto outcome = anonymize_text(
        "d", text, {person(text, "Kim Becker"), person(text, "Becker", 1), person(text, "Becker", 2)}, {}, both);
    EXPECT_EQ(outcome.anonymized_text.find("Frau [PERSON_1]"), std::string::npos) << outcome.anonymized_text;
    EXPECT_EQ(outcome.anonymized_text.find("Herr [PERSON_1]"), std::string::npos) << outcome.anonymized_text;
  }

  // A later letter of the project names only Maria: "Frau Schroeder" is her, "Herr Schroeder" Klaus.
  ProjectMapping mapping;
  const std::string first = "Maria Schroeder und Klaus Schroeder kamen.";
  anonymize_text("a", first, {person(first, "Maria Schroeder"), person(first, "Klaus Schroeder")}, {}, mapping);
  const std::string later = "Frau Schroeder schreibt, Herr Schroeder nicht.";
  EXPECT_EQ(anonymize_text("b", later, {person(later, "Schroeder"), person(later, "Schroeder", 1)}, {}, mapping)
                .anonymized_text,
            "Frau [PERSON_1] schreibt, Herr [PERSON_2] nicht.");
}

// Anonymizes `text` with a PERSON detection of every listed mention (a
// repeated surface stands for its next occurrence).
AnonymizationOutcome anonymize_mentions(const std::string& document_id, const std::string& text,
                                        const std::vector<std::string>& mentions, ProjectMapping& mapping) {
  std::vector<SourceDetection> detections;
  std::map<std::string, int> seen;
  for (const std::string& mention : mentions) detections.push_back(person(text, mention, seen[mention]++));
  return anonymize_text(document_id, text, detections, {}, mapping);
}

TEST(PersonIdentity, ANameKnownOnlyAfterASalutationIsThePersonOfItsSex) {
  struct Case {
    std::string text;
    std::vector<std::string> mentions;
    std::string anonymized;
    std::string restored = {};  // empty: the text as it was
  };
  const std::vector<Case> cases = {
      {"Frau Quast rief an. Herr Quast nicht.", {"Quast", "Quast"}, "Frau [PERSON_1] rief an. Herr [PERSON_2] nicht."},
      {"Mrs. Dr. Quast met Mr Quast, then Ms Quast left.",
       {"Quast", "Quast", "Quast"},
       "Mrs. Dr. [PERSON_1] met Mr [PERSON_2], then Ms [PERSON_1] left."},
      {"Sehr geehrter Herr A. Quast, Frau A. Quast schrieb.",
       {"A. Quast", "A. Quast"},
       "Sehr geehrter Herr [PERSON_1], Frau [PERSON_2] schrieb."},
      // Without a salutation: the one person met under the name, else apart from both.
      {"Frau Quast rief an; Quast schrieb.", {"Quast", "Quast"}, "Frau [PERSON_1] rief an; [PERSON_1] schrieb."},
      {"Quast schrieb, Herr Quast rief an.", {"Quast", "Quast"}, "[PERSON_1] schrieb, Herr [PERSON_1] rief an."},
      {"Frau Quast und Herr Quast kamen; Quast zahlte.",
       {"Quast", "Quast", "Quast"},
       "Frau [PERSON_1] und Herr [PERSON_2] kamen; [PERSON_3] zahlte."},
      // A whole name of one sex still takes the mentions of its sex.
      {"Maria Quast kam. Frau Quast zahlte, Herr Quast nicht.",
       {"Maria Quast", "Quast", "Quast"},
       "[PERSON_1] kam. Frau [PERSON_1] zahlte, Herr [PERSON_2] nicht.",
       "Maria Quast kam. Frau Maria Quast zahlte, Herr Quast nicht."},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    const auto outcome = anonymize_mentions("d", c.text, c.mentions, mapping);
    EXPECT_EQ(outcome.anonymized_text, c.anonymized) << c.text;
    // The salutation stays in the text, never in an original value: the text restores as it was
    // (a mention of a whole name as that name).
    for (const auto& entry : outcome.mapping) {
      EXPECT_EQ(entry.original_text.find("Frau"), std::string::npos) << c.text;
      EXPECT_EQ(entry.original_text.find("Herr"), std::string::npos) << c.text;
    }
    const auto restored = deanonymization::restore_text(outcome.anonymized_text, deanonymization::RestoreTable(mapping));
    EXPECT_EQ(restored.restored_text, c.restored.empty() ? c.text : c.restored);
    EXPECT_TRUE(restored.unmatched_placeholders.empty()) << c.text;
  }
}

TEST(PersonIdentity, APersonOfASalutationKeepsThePlaceholderAcrossTheProject) {
  struct Step {
    std::string text;
    std::vector<std::string> mentions;
    std::string anonymized;
  };
  const std::vector<Step> steps = {
      {"Frau Quast rief an. Herr Quast nicht.", {"Quast", "Quast"}, "Frau [PERSON_1] rief an. Herr [PERSON_2] nicht."},
      {"Herr Quast schrieb, Frau Quast auch.", {"Quast", "Quast"}, "Herr [PERSON_2] schrieb, Frau [PERSON_1] auch."},
      {"Sehr geehrte Frau Quast,", {"Quast"}, "Sehr geehrte Frau [PERSON_1],"},
      // The name alone fits both people known under it: someone of their own.
      {"Quast zahlte.", {"Quast"}, "[PERSON_3] zahlte."},
      // A letter naming one of them says whom the name alone means there.
      {"Herr Quast rief an; Quast zahlte.", {"Quast", "Quast"}, "Herr [PERSON_2] rief an; [PERSON_2] zahlte."},
      // A name known for one person only is that person in a later letter.
      {"Mr Lind called.", {"Lind"}, "Mr [PERSON_4] called."},
      {"Lind paid.", {"Lind"}, "[PERSON_4] paid."},
  };
  ProjectMapping mapping;
  int document = 0;
  for (const Step& step : steps) {
    // Stored and read back between the letters, as the project keeps it.
    mapping = mapping_from_storage_json(to_storage_json(mapping));
    const auto outcome = anonymize_mentions("d" + std::to_string(++document), step.text, step.mentions, mapping);
    EXPECT_EQ(outcome.anonymized_text, step.anonymized) << step.text;
  }
  ASSERT_EQ(mapping.entries.size(), 4u);
  for (const auto& entry : mapping.entries) {
    EXPECT_EQ(entry.original_text, entry.placeholder == "[PERSON_4]" ? "Lind" : "Quast") << entry.placeholder;
  }
}

TEST(PersonIdentity, GivenNamesTellTheSex) {
  EXPECT_EQ(parse_person_name("Maria Schroeder")->sex, 'f');
  EXPECT_EQ(parse_person_name("Schroeder, Klaus")->sex, 'm');
  EXPECT_EQ(parse_person_name("Hans-Peter Meier")->sex, 'm');
  EXPECT_EQ(parse_person_name("Kim Becker")->sex, 0);
  EXPECT_EQ(parse_person_name("Frau Schroeder")->sex, 0);
  const auto asian = parse_person_name("Nguyen Van An");
  ASSERT_TRUE(asian.has_value());
  EXPECT_EQ(asian->family, "nguyen");
  EXPECT_EQ(asian->given, (std::vector<std::string>{"van", "an"}));
  EXPECT_EQ(parse_person_name("Frau Mag. Hofbauer")->family, "hofbauer");
  EXPECT_EQ(parse_person_name("Herr Dipl.-Ing. Gruber")->family, "gruber");
}

}  // namespace
}  // namespace veskor::backend::anonymization
