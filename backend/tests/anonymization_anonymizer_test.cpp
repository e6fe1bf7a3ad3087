/*
 * Tests the anonymization layer through its public calls: surface normalization and entity keys,
 * checking of override labels, which detections a selection takes, and anonymize_text over one or
 * more documents that share a ProjectMapping. Further tests cover the mapping's storage JSON with
 * and without a recorded sex, overlapping detections, UTF-16 and byte offsets after an emoji,
 * whole-word search with SurfaceOccurrences, repeated places of an applied value, and the
 * selection fingerprint. Most detections come from the helper `found`, which locates a surface in
 * an ASCII text; the selection and emoji tests build theirs by hand.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "anonymization/anonymizer.hpp"
#include "anonymization/entity_label.hpp"
#include "anonymization/placeholder_label.hpp"
#include "anonymization/surface.hpp"
#include "surfaces/surface_occurrences.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::anonymization {
namespace {

using surfaces::SurfaceOccurrence;
using surfaces::SurfaceOccurrences;

// A detection of the `occurrence`-th (0-based) appearance of `surface` in an
// ASCII `text`.
SourceDetection found(const std::string& text, const std::string& surface, const std::string& type,
                      int occurrence = 0, std::string status = "confirmed",
                      double confidence = 0.9) {
  // Each further search starts one byte past the last hit, so overlapping appearances count as
  // well. The offsets are bytes, which equal UTF-16 units only because the text is ASCII.
  std::size_t at = text.find(surface);
  for (int i = 0; i < occurrence; ++i) at = text.find(surface, at + 1);
  EXPECT_NE(at, std::string::npos) << surface;
  // One counter for every call in every test, so detection ids never repeat within a run: d1, d2
  // and so on.
  static int next_id = 0;
  return SourceDetection{"d" + std::to_string(++next_id),
                         at,
                         at + surface.size(),
                         type,
                         std::move(status),
                         confidence,
                         std::nullopt};
}

// The cases expect lower case (Ü to ü), no white space at either end, and every run of Unicode
// white space, no-break and ideographic spaces included, folded into one ASCII space; text of
// spaces alone becomes empty.
TEST(NormalizeSurface, FoldsWhiteSpaceRunsAndCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Anna  Meier", "anna meier"},
      {" \tAnna\nMeier ", "anna meier"},
      {"J\u00dcRGEN M\u00fcller", "j\u00fcrgen m\u00fcller"},
      {"Anna\u00a0Meier", "anna meier"},        // no-break space
      {"Anna\u3000\u2009Meier", "anna meier"},  // ideographic and thin space
      {"", ""},
      {"   ", ""},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(normalize_surface(input), expected) << input;
  // The entity key joins the type and the normalized surface with a bar.
  EXPECT_EQ(entity_key("PERSON", "Anna  MEIER"), "PERSON|anna meier");
}

// The expectations: two to twenty-four letters after trimming and upper-casing, an underscore
// inside but not in front, no digits or spaces; ö and ß are spelled out (Größe gives GROESSE); and
// words such as PERSON, ORG and PLATE are refused as reserved, in any case.
TEST(OverrideLabels, CheckedAndPutIntoLabelForm) {
  struct Case {
    std::string typed;
    std::string label;   // empty: refused
    std::string reason;  // of a refusal
  };
  const std::vector<Case> cases = {
      {"MANDANT", "MANDANT", ""},
      {"mandant", "MANDANT", ""},
      {"  Kunde_A ", "KUNDE_A", ""},
      {"Gr\u00f6\u00dfe", "GROESSE", ""},
      {"AB", "AB", ""},
      {"A", "", "label_invalid"},
      {std::string(24, 'X'), std::string(24, 'X'), ""},
      {std::string(25, 'X'), "", "label_invalid"},
      {"_KUNDE", "", "label_invalid"},
      {"KUNDE1", "", "label_invalid"},
      {"KUNDE A", "", "label_invalid"},
      {"person", "", "label_reserved"},
      {"ORG", "", "label_reserved"},
      {"Plate", "", "label_reserved"},
  };
  // An empty expected label marks a refusal, whose reason code is compared instead of a label.
  for (const Case& c : cases) {
    auto checked = check_override_label(c.typed);
    if (c.label.empty()) {
      ASSERT_TRUE(std::holds_alternative<LabelRefusal>(checked)) << c.typed;
      EXPECT_EQ(std::get<LabelRefusal>(checked).reason, c.reason) << c.typed;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.typed;
      EXPECT_EQ(std::get<std::string>(checked), c.label);
    }
  }
}

TEST(Selection, FollowsTheReviewsVisibility) {
  // The cases read these three fields as the enabled types, the confidence bound and the disabled
  // labels: a confirmed finding passes under the bound, a pending one needs at least 0.5, a
  // rejected one never passes, and a custom label takes the place of the type check unless it is
  // disabled.
  SelectionOptions only_person{std::vector<std::string>{"PERSON"}, 0.5, {"MANDANT"}};
  struct Case {
    std::string type;
    std::string status;
    double confidence;
    std::optional<std::string> custom_label;
    bool selected;
  };
  const std::vector<Case> cases = {
      {"PERSON", "confirmed", 0.1, std::nullopt, true},  // confirmed below the threshold
      {"PERSON", "pending", 0.5, std::nullopt, true},    // equal to the threshold
      {"PERSON", "pending", 0.49, std::nullopt, false},
      {"PERSON", "rejected", 0.99, std::nullopt, false},
      {"EMAIL", "confirmed", 0.99, std::nullopt, false},  // type switched off
      {"OTHER", "confirmed", 0.9, "KUNDE", true},         // custom label: type not consulted
      {"OTHER", "confirmed", 0.9, "MANDANT", false},      // disabled label
      {"OTHER", "confirmed", 0.9, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SourceDetection d{"x", 0, 1, c.type, c.status, c.confidence, c.custom_label};
    EXPECT_EQ(is_selected(d, only_person), c.selected)
        << c.type << " " << c.status << " " << c.confidence;
  }
  // Without options every type counts and every pending one is above the bound.
  SourceDetection pending{"x", 0, 1, "EMAIL", "pending", 0.01, std::nullopt};
  EXPECT_TRUE(is_selected(pending, SelectionOptions{}));
}

// Two documents share one mapping: numbers go on per label across them (Carl Roth becomes PERSON_3
// in the second), and a surface met again in another case or spacing takes its earlier
// placeholder.
TEST(Anonymizer, NumbersPerLabelAndReusesSurfacesAcrossDocumentsOfAProject) {
  ProjectMapping mapping;
  const std::string first = "Anna Meier wrote to Bob Lang (anna@example.org). Anna Meier again.";
  const std::string second = "bob  LANG met Carl Roth; ID T220001293, mail anna@example.org.";
  AnonymizationOutcome one = anonymize_text(
      "doc-1", first,
      {found(first, "Anna Meier", "PERSON"), found(first, "Bob Lang", "PERSON"),
       found(first, "anna@example.org", "EMAIL"), found(first, "Anna Meier", "PERSON", 1)},
      {}, mapping);
  AnonymizationOutcome two = anonymize_text(
      "doc-2", second,
      {found(second, "Carl Roth", "PERSON"), found(second, "bob  LANG", "PERSON"),
       found(second, "T220001293", "ID_CARD"), found(second, "anna@example.org", "EMAIL")},
      {}, mapping);

  EXPECT_EQ(one.anonymized_text, "[PERSON_1] wrote to [PERSON_2] ([EMAIL_1]). [PERSON_1] again.");
  EXPECT_EQ(two.anonymized_text, "[PERSON_2] met [PERSON_3]; ID [ID_1], mail [EMAIL_1].");

  struct Row {
    std::string placeholder;
    std::string original_text;
    std::int64_t occurrences;
  };
  // Entries come in the order of first appearance, each with its count in this document; no entry
  // here carries a label, as no override or custom label is involved.
  const std::vector<Row> expected_one = {{"[PERSON_1]", "Anna Meier", 2},
                                         {"[PERSON_2]", "Bob Lang", 1},
                                         {"[EMAIL_1]", "anna@example.org", 1}};
  ASSERT_EQ(one.mapping.size(), expected_one.size());
  for (std::size_t i = 0; i < expected_one.size(); ++i) {
    EXPECT_EQ(one.mapping[i].placeholder, expected_one[i].placeholder);
    EXPECT_EQ(one.mapping[i].original_text, expected_one[i].original_text);
    EXPECT_EQ(one.mapping[i].occurrences, expected_one[i].occurrences);
    EXPECT_FALSE(one.mapping[i].label.has_value());
  }
  // The second document's entries keep the surface as first seen in the project.
  ASSERT_EQ(two.mapping.size(), 4u);
  EXPECT_EQ(two.mapping[0].placeholder, "[PERSON_2]");
  EXPECT_EQ(two.mapping[0].original_text, "Bob Lang");
  // The cluster keeps the spelling as found in this document, while the entry keeps the project's
  // first one.
  EXPECT_EQ(two.clusters[0].member_texts, std::vector<std::string>{"bob  LANG"});

  // Five entities in the project: Anna, Bob, Carl, the email and the ID card.
  EXPECT_EQ(mapping.entries.size(), 5u);
  // The email counts once in each document, and the total sums over documents: 1 + 1 = 2.
  EXPECT_EQ(mapping.find("[EMAIL_1]")->total_occurrences(), 2);
  // Four replacements and four entities in the second document: Bob, Carl, the ID and the email.
  EXPECT_EQ(two.stats.total_replacements, 4);
  EXPECT_EQ(two.stats.unique_entities, 4);
  EXPECT_EQ(two.stats.pii_types_found, (std::vector<std::string>{"PERSON", "ID_CARD", "EMAIL"}));

  // Anonymizing a document again counts its occurrences afresh (both places
  // of "Anna Meier", the one without a detection too).
  anonymize_text("doc-1", first, {found(first, "Anna Meier", "PERSON")}, {}, mapping);
  EXPECT_EQ(mapping.find("[PERSON_1]")->total_occurrences(), 2);
  // A document's counts are replaced, not added: Anna stays at 2, and Bob, without a detection
  // this time, keeps only the one of doc-2.
  EXPECT_EQ(mapping.find("[PERSON_2]")->total_occurrences(), 1);
}

TEST(Anonymizer, AMappingStoredBeforePeopleWereToldBySexReadsAsBefore) {
  // As stored before: no "person_sex" key; "Quast" met without telling whom.
  const nlohmann::json stored = nlohmann::json::parse(R"({"version": 1, "entries": [
      {"placeholder": "[PERSON_1]", "label": "PERSON", "number": 1, "pii_type": "PERSON",
       "original_text": "Quast", "superseded_by": null, "occurrences": {"old": 2}},
      {"placeholder": "[EMAIL_1]", "label": "EMAIL", "number": 1, "pii_type": "EMAIL",
       "original_text": "quast@example.org", "superseded_by": null, "occurrences": {"old": 1}}]})");
  // Entries without "person_sex" read as an empty sex, and writing them back gives exactly the
  // stored JSON, so no key is added.
  const ProjectMapping old = mapping_from_storage_json(stored);
  ASSERT_EQ(old.entries.size(), 2u);
  EXPECT_EQ(old.entries[0].original_text, "Quast");
  EXPECT_EQ(old.entries[0].person_sex, "");
  // Occurrences are stored per document key, here "old", and summed by total_occurrences.
  EXPECT_EQ(old.entries[0].total_occurrences(), 2);
  EXPECT_EQ(to_storage_json(old), stored);

  struct Case {
    std::string text;
    std::string anonymized;
    std::string sex_of_the_old_entry;  // after the letter
    std::string later;                 // a later letter of the project
    std::string later_anonymized;
  };
  const std::vector<Case> cases = {
      // The first salutation says whose the old placeholder is; the other sex is someone else.
      {"Frau Quast rief an.", "Frau [PERSON_1] rief an.", "f", "Herr Quast nicht, Frau Quast schon.",
       "Herr [PERSON_2] nicht, Frau [PERSON_1] schon."},
      {"Herr Quast rief an.", "Herr [PERSON_1] rief an.", "m", "Quast zahlte.", "[PERSON_1] zahlte."},
      // The name alone keeps the old placeholder.
      {"Quast zahlte.", "[PERSON_1] zahlte.", "", "Herr Quast rief an.", "Herr [PERSON_1] rief an."},
      // Both sexes at once: neither is the old one, which stays for the name alone.
      {"Frau Quast und Herr Quast kamen.", "Frau [PERSON_2] und Herr [PERSON_3] kamen.", "", "Quast zahlte.",
       "[PERSON_1] zahlte."},
  };
  // Each case starts from a copy of the old mapping, anonymizes one letter, checks the sex the old
  // entry takes, then sends the mapping through storage JSON before a later letter, so what was
  // learnt must survive that round trip.
  for (const Case& c : cases) {
    ProjectMapping mapping = old;
    std::vector<SourceDetection> detections = {found(c.text, "Quast", "PERSON")};
    EXPECT_EQ(anonymize_text("new", c.text, detections, {}, mapping).anonymized_text, c.anonymized) << c.text;
    EXPECT_EQ(mapping.find("[PERSON_1]")->person_sex, c.sex_of_the_old_entry) << c.text;
    // The original text of the old entry stays "Quast" whichever sex is recorded.
    EXPECT_EQ(mapping.find("[PERSON_1]")->original_text, "Quast");
    mapping = mapping_from_storage_json(to_storage_json(mapping));
    detections = {found(c.later, "Quast", "PERSON")};
    EXPECT_EQ(anonymize_text("later", c.later, detections, {}, mapping).anonymized_text, c.later_anonymized)
        << c.text;
  }
}

TEST(Anonymizer, SameSurfaceOfAnotherTypeIsAnotherEntity) {
  ProjectMapping mapping;
  const std::string text = "Berlin GmbH sits in Berlin.";
  auto outcome = anonymize_text(
      "d", text, {found(text, "Berlin", "ORGANIZATION"), found(text, "Berlin", "LOCATION", 1)}, {},
      mapping);
  // ORGANIZATION is written ORG in the placeholder, and the two types number apart.
  EXPECT_EQ(outcome.anonymized_text, "[ORG_1] GmbH sits in [LOCATION_1].");
}

TEST(Anonymizer, OverridesRenameAndSupersedeAndResetTakesTheOldPlaceholderBack) {
  ProjectMapping mapping;
  const std::string text = "Anna Meier and Bob Lang.";
  const std::vector<SourceDetection> detections = {found(text, "Anna Meier", "PERSON"),
                                                   found(text, "Bob Lang", "PERSON")};
  anonymize_text("d", text, detections, {}, mapping);

  // The override names its entity by type and a surface that folds to the same key: "anna   MEIER"
  // is Anna Meier.
  const std::vector<LabelOverride> overrides = {{"o1", "PERSON", "anna   MEIER", "MANDANT"}};
  auto renamed = anonymize_text("d", text, detections, overrides, mapping);
  EXPECT_EQ(renamed.anonymized_text, "[MANDANT_1] and [PERSON_2].");
  // Three entries: the new MANDANT_1, Bob's PERSON_2, and the superseded PERSON_1 listed last,
  // with no occurrences and a pointer to what took its place.
  ASSERT_EQ(renamed.mapping.size(), 3u);
  EXPECT_EQ(renamed.mapping[0].placeholder, "[MANDANT_1]");
  EXPECT_EQ(renamed.mapping[0].label, "MANDANT");
  EXPECT_EQ(renamed.mapping[2].placeholder, "[PERSON_1]");
  EXPECT_EQ(renamed.mapping[2].superseded_by, "[MANDANT_1]");
  EXPECT_EQ(renamed.mapping[2].occurrences, 0);

  // Back to the type's label: the entity's earlier placeholder is active again.
  auto reset = anonymize_text("d", text, detections, {}, mapping);
  EXPECT_EQ(reset.anonymized_text, "[PERSON_1] and [PERSON_2].");
  EXPECT_FALSE(mapping.find("[PERSON_1]")->superseded_by.has_value());
  // The supersession turns round: now MANDANT_1 points to PERSON_1.
  EXPECT_EQ(mapping.find("[MANDANT_1]")->superseded_by, "[PERSON_1]");

  // A new person after all this still gets the next free number.
  const std::string more = "Carl Roth.";
  auto next = anonymize_text("e", more, {found(more, "Carl Roth", "PERSON")}, {}, mapping);
  // PERSON_1 and PERSON_2 stay taken, so Carl Roth gets 3.
  EXPECT_EQ(next.anonymized_text, "[PERSON_3].");
}

TEST(Anonymizer, CustomLabelsOfOtherDetectionsBecomeTheirLabel) {
  ProjectMapping mapping;
  const std::string text = "Client ACME-7 and file X9.";
  // A custom label is expected to be checked like an override: "Kunde" becomes KUNDE, and one that
  // fails the check falls back to the type's own label, OTHER.
  SourceDetection client = found(text, "ACME-7", "OTHER");
  client.custom_label = "Kunde";
  SourceDetection file = found(text, "X9", "OTHER");
  file.custom_label = "not a label!";
  auto outcome = anonymize_text("d", text, {client, file}, {}, mapping);
  EXPECT_EQ(outcome.anonymized_text, "Client [KUNDE_1] and file [OTHER_1].");
  EXPECT_EQ(outcome.mapping[0].label, "KUNDE");
}

TEST(Anonymizer, OverlappingDetectionsBecomeOneReplacementLedByTheLongest) {
  struct Case {
    std::string name;
    std::vector<std::tuple<std::string, std::string, int>> spans;  // surface, type, occurrence
    std::string expected;
  };
  const std::string text = "Dr. Anna Maria Meier, Hauptstr. 5";
  // In the text, "Anna Maria" covers bytes 4 to 14 and "Maria Meier, Hauptstr" 9 to 30. Nested
  // spans fold into the outer one; crossing spans become their union under the longer detection's
  // type (ADDRESS with 21 bytes over PERSON with 10); spans that only touch, one ending at 14
  // where the other begins, stay two replacements.
  const std::vector<Case> cases = {
      {"nested",
       {{"Anna Maria Meier", "PERSON", 0}, {"Maria", "PERSON", 0}},
       "Dr. [PERSON_1], Hauptstr. 5"},
      {"crossing",
       {{"Anna Maria", "PERSON", 0}, {"Maria Meier, Hauptstr", "ADDRESS", 0}},
       "Dr. [ADDRESS_1]. 5"},
      {"touching stay apart",
       {{"Anna Maria", "PERSON", 0}, {" Meier", "PERSON", 0}},
       "Dr. [PERSON_1][PERSON_2], Hauptstr. 5"},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    std::vector<SourceDetection> detections;
    for (const auto& [surface, type, occurrence] : c.spans) {
      detections.push_back(found(text, surface, type, occurrence));
    }
    auto outcome = anonymize_text("d", text, detections, {}, mapping);
    EXPECT_EQ(outcome.anonymized_text, c.expected) << c.name;
    // The same detections in the other order give the same result.
    std::reverse(detections.begin(), detections.end());
    ProjectMapping again;
    EXPECT_EQ(anonymize_text("d", text, detections, {}, again).anonymized_text, c.expected)
        << c.name;
  }
  // A crossing pair is replaced whole and counts both detections.
  ProjectMapping mapping;
  auto crossing = anonymize_text(
      "d", text,
      {found(text, "Anna Maria", "PERSON"), found(text, "Maria Meier, Hauptstr", "ADDRESS")}, {},
      mapping);
  ASSERT_EQ(crossing.replacements.size(), 1u);
  EXPECT_EQ(crossing.replacements[0].original_text, "Anna Maria Meier, Hauptstr");
  // Both merged detections count towards the one cluster.
  EXPECT_EQ(crossing.clusters[0].detection_count, 2);
}

TEST(Anonymizer, CountsUtf16UnitsAfterAnEmoji) {
  // "😀" is one character, two UTF-16 units and four UTF-8 bytes.
  const std::string text = "\xF0\x9F\x98\x80 Max Muster ruft an";
  ProjectMapping mapping;
  // Offsets are UTF-16 units: the emoji takes units 0 and 1 and the space 2, so "Max Muster" is 3
  // to 13, while in bytes it is 5 to 15 because the emoji takes four.
  SourceDetection max{"m", 3, 13, "PERSON", "confirmed", 1.0, std::nullopt};
  auto outcome = anonymize_text("d", text, {max}, {}, mapping);
  EXPECT_EQ(outcome.anonymized_text, "\xF0\x9F\x98\x80 [PERSON_1] ruft an");
  ASSERT_EQ(outcome.replacements.size(), 1u);
  const Replacement& r = outcome.replacements[0];
  EXPECT_EQ(r.original_text, "Max Muster");
  EXPECT_EQ(r.start, 3u);
  EXPECT_EQ(r.end, 13u);
  EXPECT_EQ(r.byte_start, 5u);
  EXPECT_EQ(r.byte_end, 15u);

  // A span that ends inside the emoji's surrogate pair takes the whole emoji;
  // one beyond the text is cut at its end.
  ProjectMapping other;
  // Units 0 to 1 end inside the surrogate pair and widen to 2; units 19 to 400 start at "an" and
  // are cut at the text's 21 units.
  SourceDetection half{"h", 0, 1, "OTHER", "confirmed", 1.0, std::nullopt};
  SourceDetection tail{"t", 19, 400, "OTHER", "confirmed", 1.0, std::nullopt};
  auto widened = anonymize_text("d", text, {half, tail}, {}, other);
  EXPECT_EQ(widened.anonymized_text, "[OTHER_1] Max Muster ruft [OTHER_2]");
  EXPECT_EQ(widened.replacements[0].end, 2u);
  EXPECT_EQ(widened.replacements[1].end, util::utf16_length(text));
}

TEST(SurfaceOccurrences, FindsWholeWordsUnderTheMappingsFolding) {
  struct Case {
    std::string text;
    std::string surface;
    std::vector<std::pair<std::size_t, std::size_t>> places;  // UTF-16 units
  };
  // Places are UTF-16 units of the original text: in the first case the second place runs 19 to
  // 34, fifteen units, as the double space stays in the text though it folds to one.
  const std::vector<Case> cases = {
      {"Max Mustermann und MAX  MUSTERMANN", "Max Mustermann", {{0, 14}, {19, 34}}},
      {"Max\nMustermann, max\tmustermann", "max mustermann", {{0, 14}, {16, 30}}},
      {"Maxi Mustermanns Max", "Max", {{17, 20}}},                 // not inside other words
      {"(Max)-Max.", "Max", {{1, 4}, {6, 9}}},                     // punctuation is a boundary
      {"J\u00dcRGEN und J\u00fcrgen", "J\u00fcrgen", {{0, 6}, {11, 17}}},
      {"\U0001F600 Anna und Anna", "Anna", {{3, 7}, {12, 16}}},  // emoji: two units
      {"anna@example.org, ANNA@EXAMPLE.ORG", "anna@example.org", {{0, 16}, {18, 34}}},
      // A digit, mark or symbol glued to a name ends it; a letter does not.
      {"Vahid Foroutan1*, Ratul", "Vahid Foroutan", {{0, 14}}},
      {"M\u00fcller\u00b2 und M\u00fcller\u00ae", "M\u00fcller", {{0, 6}, {12, 18}}},
      {"\u00b9Schmidt_2", "Schmidt", {{1, 8}}},
      {"Annabelle und Anna3", "Anna", {{14, 18}}},
      {"Anna\u0301 und Anna", "Anna", {{10, 14}}},  // a combining mark belongs to its letter
      {"123 12b 12\u00b2 12", "12", {{12, 14}}},    // a number runs on into a letter or digit
      {"nothing here", "Max", {}},
      {"   ", "  ", {}},
  };
  // Every place found must fold back to the surface, which checks its byte offsets against its
  // unit offsets.
  for (const Case& c : cases) {
    const SurfaceOccurrences occurrences(c.text);
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (const SurfaceOccurrence& place : occurrences.find(c.surface)) {
      places.emplace_back(place.start, place.end);
      EXPECT_EQ(normalize_surface(c.text.substr(place.byte_start, place.byte_end - place.byte_start)),
                normalize_surface(c.surface))
          << c.text;
    }
    // An empty list is expected both where the surface is absent and where it folds to nothing, as
    // "  " does.
    EXPECT_EQ(places, c.places) << c.text << " / " << c.surface;
  }
}

TEST(Anonymizer, EveryPlaceOfAnAppliedValueTakesItsPlaceholder) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<SourceDetection> detections;
    std::string expected;
  };
  const std::string repeated = "Dear Max Mustermann, ... Max Mustermann lives in Berlin.";
  const std::string mixed = "Herr Max Mustermann schreibt: MAX MUSTERMANN, max\n mustermann.";
  const std::string nested = "Anna Meier, Anna and Anna Meier GmbH; Annabel.";
  const std::string typed = "Client ACME-7 wrote; ACME-7 paid.";
  SourceDetection client = found(typed, "ACME-7", "OTHER");
  client.custom_label = "Kunde";
  // A pending finding at 0.7 is applied here because the empty options passed below select every
  // pending one, as the selection test shows.
  const std::string pending = "Bonn, 5. Mai: Bonn.";
  const std::vector<Case> cases = {
      {"a name found after a salutation and written again without one",
       repeated,
       {found(repeated, "Max Mustermann", "PERSON")},
       "Dear [PERSON_1], ... [PERSON_1] lives in Berlin."},
      {"mixed case and other white space",
       mixed,
       {found(mixed, "Max Mustermann", "PERSON")},
       "Herr [PERSON_1] schreibt: [PERSON_1], [PERSON_1]."},
      // "Anna" alone is Anna Meier, the one person of the text who bears the name.
      {"the longer value first; no part of another word",
       nested,
       {found(nested, "Anna", "PERSON", 1), found(nested, "Anna Meier", "PERSON")},
       "[PERSON_1], [PERSON_1] and [PERSON_1] GmbH; Annabel."},
      {"a custom label carries over", typed, {client}, "Client [KUNDE_1] wrote; [KUNDE_1] paid."},
      {"an applied pending finding too",
       pending,
       {found(pending, "Bonn", "LOCATION", 0, "pending", 0.7)},
       "[LOCATION_1], 5. Mai: [LOCATION_1]."},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    const AnonymizationOutcome outcome = anonymize_text("d", c.text, c.detections, {}, mapping);
    EXPECT_EQ(outcome.anonymized_text, c.expected) << c.name;
    // Every replacement names the text at its place.
    for (const Replacement& r : outcome.replacements) {
      EXPECT_EQ(c.text.substr(r.byte_start, r.byte_end - r.byte_start), r.original_text) << c.name;
    }
  }

  // The repeated places count as occurrences of the entity, not as detections.
  ProjectMapping mapping;
  const AnonymizationOutcome outcome =
      anonymize_text("d", mixed, {found(mixed, "Max Mustermann", "PERSON")}, {}, mapping);
  ASSERT_EQ(outcome.mapping.size(), 1u);
  // Three occurrences in the mapping and three replacements, yet the cluster counts one detection;
  // its member texts hold each spelling as written, line break and space kept.
  EXPECT_EQ(outcome.mapping[0].occurrences, 3);
  EXPECT_EQ(outcome.stats.total_replacements, 3);
  EXPECT_EQ(outcome.clusters[0].detection_count, 1);
  EXPECT_EQ(outcome.clusters[0].member_texts,
            (std::vector<std::string>{"Max Mustermann", "MAX MUSTERMANN", "max\n mustermann"}));
  // Anonymizing the same selection again gives the same text.
  EXPECT_EQ(anonymize_text("d", mixed, {found(mixed, "Max Mustermann", "PERSON")}, {}, mapping)
                .anonymized_text,
            outcome.anonymized_text);
}

// A confirmed name is replaced where it names its person: in the case it is
// written in, as a word of its own, and where it is also a common word or a
// place only with a person cue beside it.
TEST(Anonymizer, AConfirmedNameReplacesOnlyItsOwnMentions) {
  struct Case {
    std::string text;
    std::string name;  // its first place is the confirmed finding
    std::string expected;
  };
  // The expectations keep the lower-case common word (the baker), the name inside hyphenated
  // compounds (Willy-Brandt-Allee, Brandt-Platz) and after "im" or "Die", and replace it after
  // Frau, Herr or Ms and at a sentence's start; the two-word name is replaced in every case it is
  // written in.
  const std::vector<Case> cases = {
      {"Sehr geehrte Frau Winter,\nim Winter ist bei uns Inventur, winterlich wird es auch. Frau Winter kommt.",
       "Winter",
       "Sehr geehrte Frau [PERSON_1],\nim Winter ist bei uns Inventur, winterlich wird es auch. Frau [PERSON_1] "
       "kommt."},
      {"Dear Ms Baker, the baker has confirmed the order. Baker said so.", "Baker",
       "Dear Ms [PERSON_1], the baker has confirmed the order. [PERSON_1] said so."},
      {"Herr Brandt wohnt an der Willy-Brandt-Allee, nahe dem Brandt-Platz. Brandt bat um Rueckruf.", "Brandt",
       "Herr [PERSON_1] wohnt an der Willy-Brandt-Allee, nahe dem Brandt-Platz. [PERSON_1] bat um Rueckruf."},
      {"Frau Kammer schrieb uns. Die Kammer hat am Montag verhandelt. Kammer bat um Akteneinsicht.", "Kammer",
       "Frau [PERSON_1] schrieb uns. Die Kammer hat am Montag verhandelt. [PERSON_1] bat um Akteneinsicht."},
      {"Frau Ute Kammer schrieb uns. Ute Kammer wohnt in Bonn; UTE KAMMER steht im Briefkopf.", "Ute Kammer",
       "Frau [PERSON_1] schrieb uns. [PERSON_1] wohnt in Bonn; [PERSON_1] steht im Briefkopf."},
  };
  for (const Case& c : cases) {
    ProjectMapping mapping;
    // Only the name's first place is a detection; the other places are left to anonymize_text.
    const AnonymizationOutcome outcome = anonymize_text("d", c.text, {found(c.text, c.name, "PERSON")}, {}, mapping);
    EXPECT_EQ(outcome.anonymized_text, c.expected) << c.text;
  }
}

// The fingerprint is expected to follow the text and which spans are replaced with which type, but
// neither a detection's status nor the order of the detections.
TEST(Fingerprint, ChangesWithWhatIsReplacedOnly) {
  const std::string text = "Anna Meier and Bob Lang.";
  SourceDetection anna = found(text, "Anna Meier", "PERSON");
  SourceDetection bob = found(text, "Bob Lang", "PERSON", 0, "pending", 0.7);
  const std::string base = selection_fingerprint(text, {anna, bob});
  SourceDetection bob_confirmed = bob;
  bob_confirmed.status = "confirmed";
  EXPECT_EQ(selection_fingerprint(text, {bob_confirmed, anna}), base);
  EXPECT_NE(selection_fingerprint(text, {anna}), base);
  SourceDetection bob_org = bob;
  bob_org.pii_type = "ORGANIZATION";
  EXPECT_NE(selection_fingerprint(text, {anna, bob_org}), base);
  // A single space added to the end of the text changes it too.
  EXPECT_NE(selection_fingerprint(text + " ", {anna, bob}), base);
}

}  // namespace
}  // namespace veskor::backend::anonymization
