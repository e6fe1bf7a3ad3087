/*
 * Exercises the anonymization service end to end on a per-test TestServices environment. Each test
 * stores plain-text documents with findings, either given by hand or produced by the built-in
 * pattern stage, then anonymizes them. It checks the replaced text, the project's mapping of
 * placeholders to originals, and how a stored result reacts when findings or label overrides
 * change afterwards. Further tests cover restoring through the deanonymization service, the label
 * override store's limit, the database file holding no readable originals, a lost key, and
 * deletion. Placeholders are numbered per project and per type, so the calls inside one test build
 * on each other in order.
 */
#include "anonymization/anonymization_service.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "deanonymization/deanonymization_service.hpp"
#include "detection/pattern_stage.hpp"
#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"
#include "storage/database.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::anonymization {
namespace {

// A finding a test wants stored. Its surface is located by exact byte search, so it must appear
// literally in the text. The defaults make it a confirmed finding at confidence 0.9 on the
// surface's first appearance.
struct Finding {
  std::string surface;
  std::string type;
  std::string status = "confirmed";
  double confidence = 0.9;
  int occurrence = 0;  // which appearance of the surface (0: the first)
};

// gtest builds a new fixture for every test, so each test gets its own env_ with empty projects,
// documents and mappings. The helpers let tests state only texts, findings and expected output.
class AnonymizationServiceTest : public ::testing::Test {
 protected:
  Services& services() { return env_.services(); }
  AnonymizationService& service() { return services().anonymization(); }

  // Stores `text` as a plain text document of the project; answers its id.
  std::string stored(const std::string& project_id, const std::string& text) {
    documents::NewDocument made;
    made.project_id = project_id;
    made.text = text;
    made.original_bytes = text;
    made.filename = "letter.txt";
    made.mime_type = "text/plain";
    return services().documents().create(made).id;
  }

  // Stores an ASCII text with detections of the first appearance of each surface.
  std::string add_document(const std::string& project_id, const std::string& text,
                           const std::vector<Finding>& findings) {
    const std::string id = stored(project_id, text);
    std::vector<documents::DetectionInput> inputs;
    for (const Finding& f : findings) {
      // For occurrence n, the search steps n times, each starting one byte after the previous hit.
      // For example, occurrence 1 of a surname that appears three times lands on its second
      // appearance. If the surface runs out, at stays npos and the expectation below names the
      // surface.
      std::size_t at = text.find(f.surface);
      for (int i = 0; i < f.occurrence && at != std::string::npos; ++i) at = text.find(f.surface, at + 1);
      EXPECT_NE(at, std::string::npos) << f.surface;
      detection::Detection d;
      // Offsets come from std::string::find and are bytes. They equal character positions only for
      // ASCII text, and current and original offsets are the same range.
      d.start = d.original_start = at;
      d.end = d.original_end = at + f.surface.size();
      d.text = f.surface;
      d.pii_type = f.type;
      d.confidence = f.confidence;
      d.source = "pattern";
      inputs.push_back(documents::DetectionInput{d, f.status});
    }
    // EXPECT rather than ASSERT: a failed store is recorded, but the helper still returns the id.
    EXPECT_TRUE(services().detections().replace_all(id, inputs));
    return id;
  }

  // Stores `text` in the default project with every finding of the built-in
  // detector confirmed, as a user does.
  std::string add_detected_document(const std::string& text) {
    const std::string id = stored("default", text);
    std::vector<documents::DetectionInput> inputs;
    // Every finding of the pattern stage is confirmed, so tests using this helper depend on what
    // that stage detects, not on a list given in the test.
    for (const detection::Detection& d : detection::run_pattern_stage(text)) {
      inputs.push_back(documents::DetectionInput{d, "confirmed"});
    }
    EXPECT_TRUE(services().detections().replace_all(id, inputs));
    return id;
  }

  // The original texts of a result's mapping, in its order.
  static std::vector<std::string> mapped_originals(const ResultView& view) {
    std::vector<std::string> originals;
    for (const auto& entry : view.outcome.mapping) originals.push_back(entry.original_text);
    return originals;
  }

  // Returns the id of the first stored finding whose text equals surface exactly. With no match it
  // records a failure and returns an empty id, which the caller then passes on.
  std::string detection_id(const std::string& document_id, const std::string& surface) {
    for (const auto& d : services().detections().list(document_id)) {
      if (d.text == surface) return d.id;
    }
    ADD_FAILURE() << "no detection " << surface;
    return {};
  }

  // AnonymizeAnswer is a variant. Any alternative other than ResultView records a failure and
  // yields an empty ResultView, so later checks fail on empty fields instead of throwing
  // std::bad_variant_access.
  ResultView anonymize(const std::string& document_id, SelectionOptions options = {}) {
    AnonymizeAnswer answer = service().anonymize(document_id, options);
    EXPECT_TRUE(std::holds_alternative<ResultView>(answer));
    if (!std::holds_alternative<ResultView>(answer)) return {};
    return std::get<ResultView>(answer);
  }

  testing::TestServices env_;
};

// The second letter spells an earlier person with different case and a doubled space and still
// gets [PERSON_1], so surfaces are matched after folding case and whitespace. The other project
// starts its own numbering at 1.
TEST_F(AnonymizationServiceTest, DocumentsOfAProjectShareItsMappingAndProjectsStayApart) {
  const std::string other = services().projects().create("Akte Weber").id;
  struct Step {
    std::string project;
    std::string text;
    std::vector<Finding> findings;
    std::string expected;
  };
  // Order matters: each step's expected numbers depend on the people the project already knows
  // from the steps before it.
  const std::vector<Step> steps = {
      {"default",
       "Anna Meier called Bob Lang.",
       {{"Anna Meier", "PERSON"}, {"Bob Lang", "PERSON"}},
       "[PERSON_1] called [PERSON_2]."},
      {"default",
       "Carl Roth and ANNA  meier met.",
       {{"Carl Roth", "PERSON"}, {"ANNA  meier", "PERSON"}},
       "[PERSON_3] and [PERSON_1] met."},
      {other,
       "Carl Roth wrote to Anna Meier.",
       {{"Carl Roth", "PERSON"}, {"Anna Meier", "PERSON"}},
       "[PERSON_1] wrote to [PERSON_2]."},
  };
  for (const Step& step : steps) {
    const std::string id = add_document(step.project, step.text, step.findings);
    const ResultView view = anonymize(id);
    EXPECT_EQ(view.outcome.anonymized_text, step.expected) << step.text;
    EXPECT_EQ(view.project_id, step.project);
    EXPECT_EQ(services().documents().find(id)->status, "anonymized");
  }
  // Three distinct people in the default project: two from the first letter plus one new; the
  // variant spelling adds no entry.
  EXPECT_EQ(service().mapping_entry_count("default"), 3);
  EXPECT_EQ(service().mapping_entry_count(other), 2);
}

// A surname after Frau or Herr resolves to the woman or man named whole earlier, with each
// salutation picking its own person. A genitive s and a title stay outside the placeholder, and a
// lone later surname takes the placeholder of the full name.
TEST_F(AnonymizationServiceTest, PeopleAreReplacedWholeAndNothingElseWithThem) {
  const std::string text =
      "Maria Schröder und Klaus Schröder leiten das Büro.\n"
      "Sehr geehrte Frau Mag. Hofbauer,\n"
      "ich frage, ob Frau Schröder Zeit für das Projekt hat; Herr Schröder ist im Urlaub, "
      "Frau Schröders Vertretung antwortet. Hildegard Quastenberg rief an, danach schickte Quastenberg die Akte.";
  const ResultView view = anonymize(add_detected_document(text));
  EXPECT_EQ(view.outcome.anonymized_text,
            "[PERSON_1] und [PERSON_2] leiten das Büro.\n"
            "Sehr geehrte Frau Mag. [PERSON_3],\n"
            "ich frage, ob Frau [PERSON_1] Zeit für das Projekt hat; Herr [PERSON_2] ist im Urlaub, "
            "Frau [PERSON_1]s Vertretung antwortet. [PERSON_4] rief an, danach schickte [PERSON_4] die Akte.");
  // Only the four whole names enter the mapping, in order of first appearance; surname-only
  // mentions add no entry.
  EXPECT_EQ(mapped_originals(view),
            (std::vector<std::string>{"Maria Schröder", "Klaus Schröder", "Hofbauer", "Hildegard Quastenberg"}));
}

TEST_F(AnonymizationServiceTest, NamesNoListKnowsAreReplacedWholeAndTheWordsAroundThemStay) {
  // An unlisted given name after a salutation, an office noun, a greeting
  // with two names and a list of initials.
  const std::string text =
      "Sehr geehrter Herr Okke Ostendorp,\n"
      "Herr Direktor Ahrensfeld bat mich, Ihnen zu schreiben. Lieber Herr Pahl, J\u00f6rn und ich kommen am Freitag.\n"
      "Autoren: R. Valeggi, I. Paprotny und C. McGray.\n"
      "Herr Ostendorp antwortet bis Montag.";
  // The later salutation-plus-surname mention reuses [PERSON_1] of the full name from the
  // greeting. Salutations, the office noun and "Lieber" stay as written, and each initial is
  // replaced together with its surname as one value.
  const ResultView view = anonymize(add_detected_document(text));
  EXPECT_EQ(view.outcome.anonymized_text,
            "Sehr geehrter Herr [PERSON_1],\n"
            "Herr Direktor [PERSON_2] bat mich, Ihnen zu schreiben. Lieber Herr [PERSON_3], [PERSON_4] und ich kommen "
            "am Freitag.\n"
            "Autoren: [PERSON_5], [PERSON_6] und [PERSON_7].\n"
            "Herr [PERSON_1] antwortet bis Montag.");
  EXPECT_EQ(mapped_originals(view), (std::vector<std::string>{"Okke Ostendorp", "Ahrensfeld", "Pahl", "J\u00f6rn",
                                                              "R. Valeggi", "I. Paprotny", "C. McGray"}));
}

// With only a surname known, Frau and Herr make two people. The binding holds in the second
// letter, where the salutations come in the opposite order, so Herr still gets [PERSON_2].
TEST_F(AnonymizationServiceTest, PeopleKnownOnlyBySalutationAndNameStayApartAcrossLettersAndRestore) {
  struct Letter {
    std::string text;
    std::string anonymized;
  };
  const std::vector<Letter> letters = {
      {"Frau Quast rief an. Herr Quast nicht.", "Frau [PERSON_1] rief an. Herr [PERSON_2] nicht."},
      {"Herr Quast schrieb; Frau Quast antwortete.", "Herr [PERSON_2] schrieb; Frau [PERSON_1] antwortete."},
  };
  for (const Letter& letter : letters) {
    // Only the first appearance is given as a finding, yet the expected text replaces both
    // mentions.
    const std::string id = add_document("default", letter.text, {{"Quast", "PERSON"}});
    EXPECT_EQ(anonymize(id).outcome.anonymized_text, letter.anonymized) << letter.text;
  }
  // Two entries: one per salutation, not one per letter.
  EXPECT_EQ(service().mapping_entry_count("default"), 2);
  // A model's answer with both placeholders restores each to the name as written.
  auto restored = services().deanonymization().restore_text(
      "default", "Frau [PERSON_1] und Herr [PERSON_2] sind zwei Personen.");
  ASSERT_TRUE(std::holds_alternative<deanonymization::RestoredText>(restored));
  const auto& text = std::get<deanonymization::RestoredText>(restored);
  EXPECT_EQ(text.restored_text, "Frau Quast und Herr Quast sind zwei Personen.");
  EXPECT_EQ(text.replacements_made, 2);
  EXPECT_TRUE(text.unmatched_placeholders.empty());
}

// A finding the user corrected after an anonymization shapes its person's
// value: the rejected span leaves no trace in the mapping, the placeholder
// stays, and a restore never brings back a word the text still carries.
TEST_F(AnonymizationServiceTest, ACorrectedFindingGivesItsPersonTheKeptValue) {
  struct Case {
    std::string text;
    std::string found_first;  // found whole, anonymized, then rejected (ASCII texts: offsets are bytes)
    std::string kept;         // marked instead
    std::string anonymized;
    std::string reply;
    std::string restored;
  };
  const std::vector<Case> cases = {
      {"Sehr geehrte Frau Regierungsdirektorin Meisenbach, wir danken Ihnen.", "Regierungsdirektorin Meisenbach",
       "Meisenbach", "Sehr geehrte Frau Regierungsdirektorin [PERSON_1], wir danken Ihnen.",
       "Antwort an Frau Regierungsdirektorin [PERSON_1] folgt.",
       "Antwort an Frau Regierungsdirektorin Meisenbach folgt."},
      {"Dear Alderman Fothergill, thank you. Fothergill will call.", "Alderman Fothergill", "Fothergill",
       "Dear Alderman [PERSON_1], thank you. [PERSON_1] will call.", "Alderman [PERSON_1] agreed.",
       "Alderman Fothergill agreed."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh project per case, so each expected text starts at [PERSON_1].
    const std::string project = services().projects().create("Akte " + std::to_string(++n)).id;
    const std::string id = add_document(project, c.text, {{c.found_first, "PERSON"}});
    // This first run binds the longer span that includes the title word; the rejection and manual
    // finding below then change what the next run uses.
    anonymize(id);
    ASSERT_TRUE(services().detections().update(id, detection_id(id, c.found_first),
                                               documents::DetectionChange{"rejected", {}, {}}));
    // Searching from the start of the rejected span picks the appearance of the kept surname
    // inside it.
    const std::size_t at = c.text.find(c.kept, c.text.find(c.found_first));
    ASSERT_TRUE(services().detections().add(
        id, documents::ManualDetection{static_cast<std::int64_t>(at), static_cast<std::int64_t>(at + c.kept.size()),
                                       c.kept, "PERSON", std::nullopt}));
    const ResultView view = anonymize(id);
    EXPECT_EQ(view.outcome.anonymized_text, c.anonymized);
    // The rejected longer span leaves no mapping entry; only the kept surname is bound.
    EXPECT_EQ(mapped_originals(view), std::vector<std::string>{c.kept});
    // The title word in the reply is plain text, so the restore brings back only the surname and
    // the title is not doubled.
    auto restored = services().deanonymization().restore_text(project, c.reply);
    ASSERT_TRUE(std::holds_alternative<deanonymization::RestoredText>(restored));
    EXPECT_EQ(std::get<deanonymization::RestoredText>(restored).restored_text, c.restored);
  }
}

// Another place of an applied value that no finding marked becomes a
// finding of its own: the review shows a mark for every replacement, and its
// count is the replacements'. A place the user rejected stays as written.
TEST_F(AnonymizationServiceTest, EveryReplacementHasAFindingTheReviewShows) {
  struct Case {
    std::string text;
    std::vector<Finding> findings;
    std::string anonymized;
  };
  // The cases are: a pending finding whose later appearance is replaced too; a surname whose
  // second appearance, in a place phrase, is rejected and so stays; and an all-caps spelling
  // replaced along with the marked one.
  const std::vector<Case> cases = {
      {"Hallo Wiebke, die Akte liegt bei dir. Wiebke, bitte pr\u00fcfen.",
       {{"Wiebke", "PERSON", "pending", 0.8}},
       "Hallo [PERSON_1], die Akte liegt bei dir. [PERSON_1], bitte pr\u00fcfen."},
      {"Herr Rheine bat um R\u00fcckruf. Die Tagung in Rheine beginnt. Rheine ruft wieder an.",
       {{"Rheine", "PERSON"}, {"Rheine", "PERSON", "rejected", 0.9, 1}},
       "Herr [PERSON_1] bat um R\u00fcckruf. Die Tagung in Rheine beginnt. [PERSON_1] ruft wieder an."},
      {"Dear Ms Okafor, Principal Okafor and OKAFOR agree.",
       {{"Okafor", "PERSON"}},
       "Dear Ms [PERSON_1], Principal [PERSON_1] and [PERSON_1] agree."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string id = add_document(services().projects().create("Akte " + std::to_string(++n)).id, c.text,
                                        c.findings);
    const ResultView view = anonymize(id);
    EXPECT_EQ(view.outcome.anonymized_text, c.anonymized);
    // Non-rejected findings are read after anonymizing. Their spans equal the replaced spans only
    // if the run added a finding for each appearance no one had marked.
    std::set<std::pair<std::int64_t, std::int64_t>> marked;
    for (const auto& d : services().detections().list(id)) {
      if (d.status != "rejected") marked.insert({d.start, d.end});
    }
    std::set<std::pair<std::int64_t, std::int64_t>> replaced;
    for (const Replacement& r : view.outcome.replacements) {
      replaced.insert({static_cast<std::int64_t>(r.start), static_cast<std::int64_t>(r.end)});
    }
    EXPECT_EQ(replaced, marked);
    // The clusters' detection counts must add up to the replacement total, counting added
    // findings.
    std::int64_t counted = 0;
    for (const EntityCluster& cluster : view.outcome.clusters) counted += cluster.detection_count;
    EXPECT_EQ(counted, view.outcome.stats.total_replacements);
    // The stored result stays current with the findings it added.
    const AnonymizeAnswer again = service().anonymized(id);
    ASSERT_TRUE(std::holds_alternative<ResultView>(again));
    EXPECT_EQ(std::get<ResultView>(again).outcome.anonymized_text, c.anonymized);
  }
}

TEST_F(AnonymizationServiceTest, StoredResultTurnsStaleWhenWhatIsReplacedChanges) {
  const std::string id =
      add_document("default", "Anna Meier lives in Berlin, mail anna@example.org.",
                   {{"Anna Meier", "PERSON"},
                    {"Berlin", "LOCATION", "pending", 0.8},
                    {"anna@example.org", "EMAIL", "pending", 0.3}});
  // With 0.5 as the second option, the pending finding at 0.8 is replaced and the pending one at
  // 0.3 is not, while the confirmed person always is.
  const ResultView made = anonymize(id, SelectionOptions{std::nullopt, 0.5, {}});
  EXPECT_EQ(made.outcome.anonymized_text,
            "[PERSON_1] lives in [LOCATION_1], mail anna@example.org.");

  auto stored = service().stored_result(id);
  ASSERT_TRUE(std::holds_alternative<StoredResult>(stored));
  // Stored replacements follow text order: the person first, then the place.
  EXPECT_EQ(std::get<StoredResult>(stored).replacements.size(), 2u);
  EXPECT_EQ(std::get<StoredResult>(stored).replacements[1].original_text, "Berlin");

  // Confirming a finding that was replaced anyway changes nothing.
  services().detections().update(id, detection_id(id, "Berlin"),
                                 documents::DetectionChange{"confirmed", {}, {}});
  // Confirming an already replaced finding does not change what is replaced, so the result stays
  // current.
  EXPECT_TRUE(std::holds_alternative<ResultView>(service().anonymized(id)));

  // Rejecting one makes the stored result stale, for the page and the export.
  services().detections().update(id, detection_id(id, "Berlin"),
                                 documents::DetectionChange{"rejected", {}, {}});
  // Rejecting a replaced finding makes both the page read and the stored result Stale.
  EXPECT_EQ(std::get<ResultProblem>(service().anonymized(id)), ResultProblem::Stale);
  EXPECT_EQ(std::get<ResultProblem>(service().stored_result(id)), ResultProblem::Stale);

  // A new run drops the rejected place, and the stored result becomes current again.
  const ResultView again = anonymize(id, SelectionOptions{std::nullopt, 0.5, {}});
  EXPECT_EQ(again.outcome.anonymized_text, "[PERSON_1] lives in Berlin, mail anna@example.org.");
  EXPECT_TRUE(std::holds_alternative<ResultView>(service().anonymized(id)));
}

// An unknown id gives DocumentNotFound for both anonymize and anonymized. A known but never
// anonymized document gives NotAnonymized.
TEST_F(AnonymizationServiceTest, UnknownAndNeverAnonymizedDocuments) {
  EXPECT_EQ(std::get<ResultProblem>(service().anonymize("nope", {})),
            ResultProblem::DocumentNotFound);
  EXPECT_EQ(std::get<ResultProblem>(service().anonymized("nope")), ResultProblem::DocumentNotFound);
  const std::string id = add_document("default", "Anna Meier.", {{"Anna Meier", "PERSON"}});
  EXPECT_EQ(std::get<ResultProblem>(service().anonymized(id)), ResultProblem::NotAnonymized);
}

TEST_F(AnonymizationServiceTest, ARenameReachesOtherDocumentsWhenTheyAreRead) {
  const std::string first =
      add_document("default", "Anna Meier signed.", {{"Anna Meier", "PERSON"}});
  const std::string second = add_document("default", "To Anna Meier from Bob Lang.",
                                          {{"Anna Meier", "PERSON"}, {"Bob Lang", "PERSON"}});
  anonymize(first);
  anonymize(second);

  // The override's surface is given in lowercase and still matches the stored person, since
  // surfaces are compared folded.
  auto stored = service().label_overrides().upsert("default", "PERSON", "anna meier", "MANDANT");
  ASSERT_TRUE(std::holds_alternative<LabelOverride>(stored));
  const ResultView renamed = anonymize(second);
  // Only the overridden person changes label; the other person keeps [PERSON_2] and is not
  // renumbered.
  EXPECT_EQ(renamed.outcome.anonymized_text, "To [MANDANT_1] from [PERSON_2].");

  // The first document still holds [PERSON_1]; reading it takes up the rename.
  auto read = service().anonymized(first);
  ASSERT_TRUE(std::holds_alternative<ResultView>(read));
  const ResultView& view = std::get<ResultView>(read);
  // Reading the first document rewrites its stored [PERSON_1] to the new label with no warning.
  // Its mapping keeps the old placeholder marked as superseded.
  EXPECT_EQ(view.outcome.anonymized_text, "[MANDANT_1] signed.");
  EXPECT_TRUE(view.warnings.empty());
  ASSERT_EQ(view.outcome.mapping.size(), 2u);
  EXPECT_EQ(view.outcome.mapping[1].placeholder, "[PERSON_1]");
  EXPECT_EQ(view.outcome.mapping[1].superseded_by, "[MANDANT_1]");

  // The project's mapping keeps the old placeholder for restoring older text.
  auto mapping = std::get<ProjectMapping>(service().project_mapping("default"));
  ASSERT_NE(mapping.find("[PERSON_1]"), nullptr);
  EXPECT_EQ(mapping.find("[PERSON_1]")->original_text, "Anna Meier");
  // The new placeholder counts two occurrences, one in each document.
  EXPECT_EQ(mapping.find("[MANDANT_1]")->total_occurrences(), 2);
}

// A stored result keeps its placeholders bound as they were made: reading
// it, anonymizing the same findings again, or taking up a renamed label
// never makes a placeholder stand for another value, and the text changes
// only by the renamed label. Letters with a person named whole and by an
// initial, and people the project knows from another letter.
TEST_F(AnonymizationServiceTest, PlaceholdersKeepTheirValuesAcrossReadsRenamesAndRepeats) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Contact: Vahid Foroutan, Berlin. Written by V. Foroutan and B.R. Donald.\nDr. Donald agreed.",
       "Vahid Foroutan"},
      {"Sehr geehrte Frau Edda Meisenbach,\nFrau Meisenbach und Herr Meisenbach kommen. E. Meisenbach zahlt.",
       "Edda Meisenbach"},
  };
  // This earlier letter gives the project bindings for the same people in other forms, so the
  // cases below meet people the project already knows.
  anonymize(add_detected_document("Earlier: V. Foroutan met Edda Meisenbach and Bernd Donald in Berlin."));
  for (const auto& [text, renamed] : cases) {
    const std::string id = add_detected_document(text);
    const ResultView made = anonymize(id);
    ASSERT_FALSE(made.outcome.replacements.empty()) << text;
    // Snapshot of the project's mapping as placeholder to original text, taken fresh on each call.
    const auto values = [this] {
      std::map<std::string, std::string> bound;
      const auto mapping = service().project_mapping("default");
      for (const MappingRecord& entry : std::get<ProjectMapping>(mapping).entries) {
        bound[entry.placeholder] = entry.original_text;
      }
      return bound;
    };
    const std::map<std::string, std::string> before = values();

    auto read = service().anonymized(id);
    ASSERT_TRUE(std::holds_alternative<ResultView>(read)) << text;
    EXPECT_EQ(std::get<ResultView>(read).outcome.anonymized_text, made.outcome.anonymized_text) << text;
    EXPECT_EQ(anonymize(id).outcome.anonymized_text, made.outcome.anonymized_text) << text;
    // Neither reading nor repeating the run may add, drop or rebind a placeholder.
    EXPECT_EQ(values(), before) << text;

    // A rename: the placeholders of the person give way to new ones of the
    // label; every other placeholder and every earlier binding stays.
    ASSERT_TRUE(std::holds_alternative<LabelOverride>(
        service().label_overrides().upsert("default", "PERSON", renamed, "MANDANT")));
    auto taken_up = service().anonymized(id);
    ASSERT_TRUE(std::holds_alternative<ResultView>(taken_up)) << text;
    const ResultView& view = std::get<ResultView>(taken_up);
    EXPECT_TRUE(view.warnings.empty());
    const std::map<std::string, std::string> after = values();
    // Every binding that existed before the rename keeps its original text afterwards.
    for (const auto& [placeholder, value] : before) EXPECT_EQ(after.at(placeholder), value) << placeholder;
    ASSERT_EQ(view.outcome.replacements.size(), made.outcome.replacements.size()) << text;
    std::string expected = made.outcome.anonymized_text;
    // Replacements keep order and originals, and each new placeholder stands for the same original
    // as the old one. For a person replaced three times, three iterations each swap the next
    // remaining occurrence of the old placeholder in expected.
    for (std::size_t i = 0; i < made.outcome.replacements.size(); ++i) {
      const Replacement& was = made.outcome.replacements[i];
      const Replacement& now = view.outcome.replacements[i];
      EXPECT_EQ(now.original_text, was.original_text);
      EXPECT_EQ(after.at(now.placeholder), before.at(was.placeholder)) << was.original_text;
      if (now.placeholder != was.placeholder) {
        EXPECT_EQ(now.placeholder.rfind("[MANDANT_", 0), 0u) << now.placeholder;
        expected.replace(expected.find(was.placeholder), was.placeholder.size(), now.placeholder);
      }
    }
    EXPECT_EQ(view.outcome.anonymized_text, expected) << text;
    // At least one placeholder must have changed, or the rename was not taken up.
    EXPECT_NE(expected, made.outcome.anonymized_text) << text;
    EXPECT_EQ(anonymize(id).outcome.anonymized_text, expected) << text;
    // Removes the one override created above, taken as element 0 of the list, so the next case
    // starts with none.
    ASSERT_TRUE(service().label_overrides().remove(
        "default", std::get<std::vector<LabelOverride>>(service().label_overrides().list("default"))[0].id));
  }
}

TEST_F(AnonymizationServiceTest, LabelOverridesAreOnePerEntityAndLimited) {
  EXPECT_EQ(service().label_overrides().limit(), kLabelOverrideLimit);
  constexpr std::size_t kLimit = 4;
  // A separate store over the same database and key, with a limit of 4 so the limit is reached
  // quickly.
  LabelOverrideStore store(services().database(), services().storage_key(), kLimit);
  auto made = std::get<LabelOverride>(store.upsert("default", "PERSON", "Anna Meier", "MANDANT"));
  auto changed = std::get<LabelOverride>(store.upsert("default", "PERSON", "anna  MEIER", "KUNDE"));
  // Case and spacing variants of a surface update the same override, and the surface keeps its
  // first spelling.
  EXPECT_EQ(changed.id, made.id);
  EXPECT_EQ(changed.surface, "Anna Meier");
  auto other_type =
      std::get<LabelOverride>(store.upsert("default", "ORGANIZATION", "Anna Meier", "FIRMA"));
  EXPECT_NE(other_type.id, made.id);

  auto listed = std::get<std::vector<LabelOverride>>(store.list("default"));
  ASSERT_EQ(listed.size(), 2u);
  // After the update, the person's override carries its newer label.
  EXPECT_EQ(listed[0].label, "KUNDE");
  EXPECT_TRUE(std::get<std::vector<LabelOverride>>(store.list("nope")).empty());

  EXPECT_TRUE(store.remove("default", other_type.id));
  EXPECT_FALSE(store.remove("default", other_type.id));
  // After the removal one override is left; i = 1..3 adds three more, reaching 4 = kLimit, so the
  // fifth new surface gets LimitReached.
  for (std::size_t i = 1; i < kLimit; ++i) {
    ASSERT_TRUE(std::holds_alternative<LabelOverride>(
        store.upsert("default", "PERSON", "Person " + std::to_string(i), "KUNDE")));
  }
  EXPECT_TRUE(std::holds_alternative<LabelOverrideStore::LimitReached>(
      store.upsert("default", "PERSON", "One too many", "KUNDE")));
  // Changing an existing one is still allowed at the limit.
  EXPECT_TRUE(std::holds_alternative<LabelOverride>(
      store.upsert("default", "PERSON", "Person 1", "MANDANT")));
}

TEST_F(AnonymizationServiceTest, NothingOriginalIsStoredInTheClear) {
  const std::string project = services().projects().create("Akte").id;
  const std::string id =
      add_document(project, "Zelinda Quastorf met Xaver Brummlinger.",
                   {{"Zelinda Quastorf", "PERSON"}, {"Xaver Brummlinger", "PERSON"}});
  service().label_overrides().upsert(project, "PERSON", "Xaver Brummlinger", "MANDANT");
  anonymize(id);
  // The file is read after both writes, so neither the first nor the rewritten result may leave
  // readable originals.
  anonymize(id);  // a second write leaves no clear remains behind either

  std::ifstream file(env_.data_dir() / storage::kDatabaseFileName, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(raw.empty());
  // Both the written and the lowercase forms are searched, covering folded keys as well as
  // surfaces.
  for (const char* secret : {"Zelinda", "Quastorf", "quastorf", "Brummlinger", "brummlinger"}) {
    EXPECT_EQ(raw.find(secret), std::string::npos) << secret;
  }
}

TEST_F(AnonymizationServiceTest, AMissingKeyIsReportedNotWorkedAround) {
  const std::string id = add_document("default", "Anna Meier.", {{"Anna Meier", "PERSON"}});
  anonymize(id);
  // Drops the stored key while the sealed rows stay in the database.
  env_.memory_key_store().entry.reset();  // the key is gone, the sealed data stays

  // Reads, new runs, the project mapping and override writes all answer KeyRecoveryRequired
  // instead of another result.
  EXPECT_EQ(std::get<security::KeyProblem>(service().anonymized(id)),
            security::KeyProblem::KeyRecoveryRequired);
  EXPECT_EQ(std::get<security::KeyProblem>(service().anonymize(id, {})),
            security::KeyProblem::KeyRecoveryRequired);
  EXPECT_EQ(std::get<security::KeyProblem>(service().project_mapping("default")),
            security::KeyProblem::KeyRecoveryRequired);
  EXPECT_EQ(std::get<security::KeyProblem>(
                service().label_overrides().upsert("default", "PERSON", "Anna Meier", "KUNDE")),
            security::KeyProblem::KeyRecoveryRequired);
}

TEST_F(AnonymizationServiceTest, DeletingDocumentsAndProjectsTakesTheirDataAlong) {
  const std::string project = services().projects().create("Akte").id;
  const std::string id = add_document(project, "Anna Meier.", {{"Anna Meier", "PERSON"}});
  anonymize(id);
  service().label_overrides().upsert(project, "PERSON", "Anna Meier", "KUNDE");

  // After the document is removed, its stored result answers DocumentNotFound, while the project
  // mapping still holds its one entry.
  ASSERT_TRUE(services().documents().remove(id));
  EXPECT_EQ(std::get<ResultProblem>(service().stored_result(id)), ResultProblem::DocumentNotFound);
  EXPECT_EQ(service().mapping_entry_count(project), 1);  // the mapping outlives the document

  ASSERT_EQ(services().projects().remove(project), projects::ProjectStore::Removal::Removed);
  // Removing the project removes its mapping entries and its label overrides.
  EXPECT_EQ(service().mapping_entry_count(project), 0);
  EXPECT_TRUE(
      std::get<std::vector<LabelOverride>>(service().label_overrides().list(project)).empty());
}

}  // namespace
}  // namespace veskor::backend::anonymization
