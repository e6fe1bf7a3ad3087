// People the user kept in one document of a project are found again in the
// project's other documents: the whole name, and the family name alone;
// nothing the user did not keep.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "detection/pattern_stage.hpp"

#include "support/documents_api.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

using People = std::set<std::string>;

// Fixture helpers for the project tests. Each request goes through body_of with the status it
// expects, so an unexpected status shows up at the helper call rather than later in an assertion
// on the findings.
class DetectionProjectPeopleApi : public DocumentsApi {
 protected:
  std::string create_project(const std::string& name) {
    // Creating a project must answer 201. The returned id is what paste_into passes as project_id
    // to place letters in the same project.
    return body_of(post("/api/projects", {{"name", name}}), 201)["id"];
  }
  std::string paste_into(const std::string& project_id, const std::string& text) {
    // The project_id is what ties letters together. Names kept in one letter are found only in
    // letters pasted under the same project id, as the "Akte Berger" check below expects.
    return body_of(post("/api/documents/paste", {{"text", text}, {"project_id", project_id}}), 201)["id"];
  }
  // Runs detection over HTTP; answers the PERSON findings, id by surface.
  std::map<std::string, std::string> detect(const std::string& id) {
    // Detection is driven through the streaming endpoint first, and only then are the stored
    // findings listed. The map is keyed by surface text, so two PERSON findings with the same text
    // keep just one id, the last one listed.
    httplib::Client client = server_.client();
    const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
    EXPECT_EQ(answer.status, 200) << answer.body;
    std::map<std::string, std::string> people;
    for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200)) {
      // Only PERSON findings are collected. Phone numbers, places and other types in the same
      // letter are ignored here.
      if (d["pii_type"] == "PERSON") people[d["text"].get<std::string>()] = d["id"].get<std::string>();
    }
    return people;
  }
  // Drops the ids, so every comparison below is plain set equality: order and repeat counts of a
  // surface are not checked.
  static People surfaces(const std::map<std::string, std::string>& found) {
    People names;
    for (const auto& [surface, id] : found) names.insert(surface);
    return names;
  }
  void set_status(const std::string& document, const std::string& detection, const std::string& status) {
    body_of(patch("/api/documents/" + document + "/detections/" + detection, {{"status", status}}), 200);
  }
};

// Confirms two of the three names found in the first letter and leaves Frieda Brakelmann pending.
// The second letter should then find the two confirmed family names alone, plus the whole name
// split by a line break, but not "Zentrale".
TEST_F(DetectionProjectPeopleApi, AFamilyNameLearntInOneLetterIsFoundInTheProjectsOtherLetters) {
  const std::string project = create_project("Akte Quedenfeld");
  const std::string first = paste_into(project,
                                       "Telefonat mit Annegret Quedenfeld am Montag. Herzliche Grüße an "
                                       "Frieda Brakelmann und Hinrich Ommerborn.");
  const auto found = detect(first);
  // ASSERT rather than EXPECT, so the found.at lookups below cannot throw on a surface that was
  // not detected.
  ASSERT_EQ(surfaces(found), (People{"Annegret Quedenfeld", "Frieda Brakelmann", "Hinrich Ommerborn"}));
  set_status(first, found.at("Annegret Quedenfeld"), "confirmed");
  set_status(first, found.at("Hinrich Ommerborn"), "confirmed");

  const std::string second = paste_into(project,
                                        "Quedenfeld bat um Rückruf. Ommerborn nicht.\n"
                                        "Gesprächsnotiz: Annegret\nQuedenfeld, Rückfragen bitte an die Zentrale.");
  EXPECT_EQ(surfaces(detect(second)), (People{"Quedenfeld", "Ommerborn", "Annegret\nQuedenfeld"}));

  // Anonymized, the family name alone takes the placeholder of the whole name.
  body_of(post("/api/documents/" + second + "/detections/bulk-update", {{"action", "confirm_all"}}), 200);
  // Rejected before anonymizing, so the first letter's output keeps Frieda Brakelmann in clear
  // while the confirmed names get placeholders.
  set_status(first, found.at("Frieda Brakelmann"), "rejected");
  const auto anonymized = [&](const std::string& id) {
    return body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200)["anonymized_text"];
  };
  EXPECT_EQ(anonymized(first),
            "Telefonat mit [PERSON_1] am Montag. Herzliche Grüße an Frieda Brakelmann und [PERSON_2].");
  // "Quedenfeld" alone and "Annegret\nQuedenfeld" both expect [PERSON_1], the placeholder the
  // first letter gave the whole name. "Ommerborn" expects [PERSON_2] likewise.
  EXPECT_EQ(anonymized(second),
            "[PERSON_1] bat um Rückruf. [PERSON_2] nicht.\n"
            "Gesprächsnotiz: [PERSON_1], Rückfragen bitte an die Zentrale.");

  // Another project knows none of them.
  const std::string elsewhere = paste_into(create_project("Akte Berger"), "Quedenfeld bat um Rückruf.");
  // A letter in a different project sees none of the names kept above.
  EXPECT_EQ(surfaces(detect(elsewhere)), People{});
}

// The project learns a name only once the user kept it: confirmed, or let an
// anonymization replace it. A pending or rejected finding teaches nothing,
// rejecting an applied one takes it back, and a deleted letter un-learns
// what it taught.
TEST_F(DetectionProjectPeopleApi, AProjectLearnsOnlyTheNamesTheUserKept) {
  const std::string project = create_project("Akte Quedenfeld");
  const std::string first = paste_into(project,
                                       "Telefonat mit Annegret Quedenfeld am Montag. Herzliche Grüße an "
                                       "Frieda Brakelmann und Hinrich Ommerborn.");
  const auto found = detect(first);
  ASSERT_EQ(surfaces(found), (People{"Annegret Quedenfeld", "Frieda Brakelmann", "Hinrich Ommerborn"}));
  // The second letter holds all three family names, so each step shows exactly which of them the
  // project has learnt so far.
  const std::string second = paste_into(project, "Quedenfeld bat um Rückruf. Brakelmann war verreist, Ommerborn nicht.");
  // Anonymizing the first letter applies its still-pending finding for Hinrich Ommerborn, which
  // the step list then counts as kept.
  const auto anonymize_first = [&] {
    body_of(post("/api/documents/" + first + "/anonymize", Json::object()), 200);
  };

  struct Step {
    const char* what;
    std::function<void()> act;
    People expected_in_second;
  };
  // The steps share one project and run in order. Each expectation depends on the statuses left by
  // the steps before it, so reordering them changes what the second letter should show.
  const std::vector<Step> steps = {
      {"nothing kept yet", [] {}, {}},
      {"one confirmed, one rejected, one pending",
       [&] {
         set_status(first, found.at("Annegret Quedenfeld"), "confirmed");
         set_status(first, found.at("Frieda Brakelmann"), "rejected");
       },
       {"Quedenfeld"}},
      {"the confirmed one set back to pending",
       [&] { set_status(first, found.at("Annegret Quedenfeld"), "pending"); },
       {}},
      {"confirmed again", [&] { set_status(first, found.at("Annegret Quedenfeld"), "confirmed"); }, {"Quedenfeld"}},
      {"the project's people lost, as in a store from before they were kept apart",
       [&] {
         auto session = services_.services().database().session();
         // Both kept-people tables are emptied directly, yet the expected set stays
         // {"Quedenfeld"}. Detection must still learn the confirmed name from the first letter's
         // reviewed findings when those rows are absent.
         session.connection().execute_fixed("DELETE FROM kept_people; DELETE FROM kept_people_sources;");
       },
       {"Quedenfeld"}},
      {"the pending one applied by an anonymization", anonymize_first, {"Quedenfeld", "Ommerborn"}},
      {"the applied one rejected since", [&] { set_status(first, found.at("Hinrich Ommerborn"), "rejected"); },
       {"Quedenfeld"}},
      {"the teaching letter deleted", [&] { EXPECT_EQ(del("/api/documents/" + first)->status, 200); }, {}},
  };
  for (const Step& step : steps) {
    // Labels any failure with the step's description, since every step checks the same second
    // letter.
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(surfaces(detect(second)), step.expected_in_second);
  }
}

// A project of one letter detects what the detector alone finds, before and
// after the user's review: a letter never learns from itself.
TEST_F(DetectionProjectPeopleApi, AProjectOfOneLetterFindsWhatTheDetectorAloneFinds) {
  const std::string text =
      "Sehr geehrte Frau Quedenfeld,\nwie mit Herrn Hinrich Ommerborn besprochen, rufen Sie bitte "
      "Annegret Quedenfeld unter 0171 2345678 an. Quedenfeld ist ab Montag erreichbar.";
  // Runs the pattern stage directly, with no kept people, to get the baseline of what the detector
  // alone finds in this text.
  const auto alone = [&] {
    std::set<std::tuple<std::size_t, std::size_t, std::string>> found;
    for (const detection::Detection& d : detection::run_pattern_stage(text)) found.insert({d.start, d.end, d.pii_type});
    return found;
  }();
  const std::string id = paste_into(create_project("Akte Ommerborn"), text);
  // Compares start, end and type of every finding, not only PERSON, so a learnt name shifting a
  // span or adding a finding would show.
  const auto over_api = [&] {
    httplib::Client client = server_.client();
    EXPECT_EQ(stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_).status, 200);
    std::set<std::tuple<std::size_t, std::size_t, std::string>> found;
    for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200)) {
      found.insert({d["start"].get<std::size_t>(), d["end"].get<std::size_t>(), d["pii_type"].get<std::string>()});
    }
    return found;
  };
  // Guards against a vacuous pass where both sides are empty.
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(over_api(), alone);
  body_of(post("/api/documents/" + id + "/detections/bulk-update", {{"action", "confirm_all"}}), 200);
  body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200);
  // After its own findings were confirmed and applied, re-detecting the same letter must still
  // match the baseline. A letter's kept names are not fed back into itself.
  EXPECT_EQ(over_api(), alone);
}

// A family name that is also a noun, a season or a place, kept in one
// letter, names its person in the next only where a cue says so: detection
// and anonymization leave the word alone.
TEST_F(DetectionProjectPeopleApi, AKeptNameThatIsANounLeavesTheNounAlone) {
  struct Row {
    std::string first;
    People first_people;
    std::string second;
    People second_people;
    std::string second_anonymized;
  };
  // Each row keeps a name in the first letter and expects it in the second only after "Frau", "Mr"
  // or "Herr". In the Bremen row the city after "nach" becomes [LOCATION_1] instead.
  const std::vector<Row> rows = {
      {"Sehr geehrte Frau Ute Kammer,\nwir bestätigen den Eingang Ihres Schreibens.", {"Ute Kammer"},
       "Frau Kammer rief am Freitag an.\nDie Kammer hat am Montag verhandelt.", {"Kammer"},
       "Frau [PERSON_1] rief am Freitag an.\nDie Kammer hat am Montag verhandelt."},
      {"Sehr geehrte Frau Hedwig Sommer,\nvielen Dank für Ihr Schreiben.", {"Hedwig Sommer"},
       "Im Sommer bleibt die Praxis zu. Frau Sommer wurde informiert. Der Sommer war heiß.", {"Sommer"},
       "Im Sommer bleibt die Praxis zu. Frau [PERSON_1] wurde informiert. Der Sommer war heiß."},
      {"Dear Mr Cedric Hunter,\nthank you for your letter.", {"Cedric Hunter"},
       "The hunter crossed the field. Mr Hunter called later.", {"Hunter"},
       "The hunter crossed the field. Mr [PERSON_1] called later."},
      {"Sehr geehrter Herr Malte Bremen,\nvielen Dank.", {"Malte Bremen"},
       "Herr Bremen kommt mit nach Bremen.", {"Bremen"},
       "Herr [PERSON_1] kommt mit nach [LOCATION_1]."},
  };
  // Each row gets its own project, named by its index, so a name kept in one row cannot leak into
  // another.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.first);
    const std::string project = create_project("Akte " + std::to_string(i + 1));
    // Pastes a letter, detects, confirms everything and anonymizes. Returns the PERSON surfaces
    // found and the anonymized text, so the first letter's names become kept before the second is
    // reviewed.
    const auto review = [&](const std::string& text) {
      const std::string id = paste_into(project, text);
      const auto found = detect(id);
      body_of(post("/api/documents/" + id + "/detections/bulk-update", {{"action", "confirm_all"}}), 200);
      return std::pair{surfaces(found),
                       body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200)["anonymized_text"]
                           .get<std::string>()};
    };
    const auto first = review(row.first);
    EXPECT_EQ(first.first, row.first_people);
    const auto second = review(row.second);
    EXPECT_EQ(second.first, row.second_people);
    EXPECT_EQ(second.second, row.second_anonymized);
  }
}

TEST_F(DetectionProjectPeopleApi, ANameTheUserAddedByHandIsFoundWholeInTheOtherLetters) {
  const std::string project = create_project("Akte Osterkamp");
  const std::string text = "Die Unterlagen brachte Rotraut Osterkamp vorbei.";
  const std::string first = paste_into(project, text);
  detect(first);
  // Offsets come from std::string::find and size(), so they are byte positions in the UTF-8 text.
  const std::size_t at = text.find("Rotraut");
  // The hand-added finding is posted with no status, and the second letter still expects the name.
  // An added detection teaches the project without a separate confirm.
  body_of(post("/api/documents/" + first + "/detections",
               {{"start", at},
                {"end", at + std::string("Rotraut Osterkamp").size()},
                {"text", "Rotraut Osterkamp"},
                {"pii_type", "PERSON"}}),
          201);
  const std::string second =
      paste_into(project, "Rotraut Osterkamp rief an; Osterkamp kommt am Freitag. Die Osterkamp-Straße ist gesperrt.");
  // "Osterkamp-Straße" is expected to stay out, while both the whole name and the family name
  // alone are found.
  EXPECT_EQ(surfaces(detect(second)), (People{"Rotraut Osterkamp", "Osterkamp"}));
}

}  // namespace
}  // namespace veskor::backend::testing
