// People the user kept in one document of a project are found again in the
// project's other documents: the whole name, and the family name alone.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "support/documents_api.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

using People = std::set<std::string>;

class DetectionProjectPeopleApi : public DocumentsApi {
 protected:
  std::string create_project(const std::string& name) {
    return body_of(post("/api/projects", {{"name", name}}), 201)["id"];
  }
  std::string paste_into(const std::string& project_id, const std::string& text) {
    return body_of(post("/api/documents/paste", {{"text", text}, {"project_id", project_id}}), 201)["id"];
  }
  // Runs detection over HTTP; answers the PERSON findings, id by surface.
  std::map<std::string, std::string> detect(const std::string& id) {
    httplib::Client client = server_.client();
    const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
    EXPECT_EQ(answer.status, 200) << answer.body;
    std::map<std::string, std::string> people;
    for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200)) {
      if (d["pii_type"] == "PERSON") people[d["text"].get<std::string>()] = d["id"].get<std::string>();
    }
    return people;
  }
  static People surfaces(const std::map<std::string, std::string>& found) {
    People names;
    for (const auto& [surface, id] : found) names.insert(surface);
    return names;
  }
  void set_status(const std::string& document, const std::string& detection, const std::string& status) {
    body_of(patch("/api/documents/" + document + "/detections/" + detection, {{"status", status}}), 200);
  }
};

TEST_F(DetectionProjectPeopleApi, AFamilyNameLearntInOneLetterIsFoundInTheProjectsOtherLetters) {
  const std::string project = create_project("Akte Quedenfeld");
  const std::string first = paste_into(project,
                                       "Telefonat mit Annegret Quedenfeld am Montag. Herzliche Grüße an "
                                       "Frieda Brakelmann und Hinrich Ommerborn.");
  const auto found = detect(first);
  ASSERT_EQ(surfaces(found), (People{"Annegret Quedenfeld", "Frieda Brakelmann", "Hinrich Ommerborn"}));
  set_status(first, found.at("Annegret Quedenfeld"), "confirmed");
  // A name the user rejected teaches nothing; one still pending was found surely.
  set_status(first, found.at("Frieda Brakelmann"), "rejected");

  const std::string second = paste_into(project,
                                        "Quedenfeld bat um Rückruf. Brakelmann war verreist, Ommerborn nicht.\n"
                                        "Gesprächsnotiz: Annegret\nQuedenfeld, Rückfragen bitte an die Zentrale.");
  EXPECT_EQ(surfaces(detect(second)), (People{"Quedenfeld", "Ommerborn", "Annegret\nQuedenfeld"}));

  // Anonymized, the family name alone takes the placeholder of the whole name.
  for (const std::string& id : {first, second}) {
    body_of(post("/api/documents/" + id + "/detections/bulk-update", {{"action", "confirm_all"}}), 200);
  }
  const auto anonymized = [&](const std::string& id) {
    return body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200)["anonymized_text"];
  };
  EXPECT_EQ(anonymized(first),
            "Telefonat mit [PERSON_1] am Montag. Herzliche Grüße an Frieda Brakelmann und [PERSON_2].");
  EXPECT_EQ(anonymized(second),
            "[PERSON_1] bat um Rückruf. Brakelmann war verreist, [PERSON_2] nicht.\n"
            "Gesprächsnotiz: [PERSON_1], Rückfragen bitte an die Zentrale.");

  // Another project knows none of them.
  const std::string elsewhere = paste_into(create_project("Akte Berger"), "Quedenfeld bat um Rückruf.");
  EXPECT_EQ(surfaces(detect(elsewhere)), People{});
}

TEST_F(DetectionProjectPeopleApi, ANameTheUserAddedByHandIsFoundWholeInTheOtherLetters) {
  const std::string project = create_project("Akte Osterkamp");
  const std::string text = "Die Unterlagen brachte Rotraut Osterkamp vorbei.";
  const std::string first = paste_into(project, text);
  detect(first);
  const std::size_t at = text.find("Rotraut");
  body_of(post("/api/documents/" + first + "/detections",
               {{"start", at},
                {"end", at + std::string("Rotraut Osterkamp").size()},
                {"text", "Rotraut Osterkamp"},
                {"pii_type", "PERSON"}}),
          201);
  const std::string second =
      paste_into(project, "Rotraut Osterkamp rief an; Osterkamp kommt am Freitag. Die Osterkamp-Straße ist gesperrt.");
  EXPECT_EQ(surfaces(detect(second)), (People{"Rotraut Osterkamp", "Osterkamp"}));
}

}  // namespace
}  // namespace veskor::backend::testing
