/*
 * Drives the anonymization HTTP endpoints end to end against a running test server: documents are
 * pasted and marked through the API, anonymized, read back, renamed through project entity labels,
 * made stale and refused on bad input or a lost key. The fixture builds the services, a server
 * from their config, one client and the token headers; post, put and get all funnel into call,
 * which checks the status and parses the body. The tests depend on call order: a stored result
 * exists only after an anonymize call, and a project mapping only once some document of the
 * project was anonymized.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "detection/detection.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;

// Both values go into the server config and into every request's headers, so they must match or
// requests are refused with 401.
constexpr const char* kToken = "anonymization-token";
constexpr const char* kLaunch = "anonymization-launch";

class AnonymizationApi : public ::testing::Test {
 protected:
  // Status mismatches and transport failures are non-fatal EXPECT failures, so a test goes on and
  // reports every wrong answer.
  Json call(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    // Without a response there is nothing to dereference; the caller gets a null JSON value.
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    // Parsing with exceptions off turns a non-JSON body into a discarded value instead of throwing
    // out of the test.
    return Json::parse(res->body, nullptr, false);
  }
  Json post(const std::string& path, const Json& body, int status) {
    return call(client_.Post(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json put(const std::string& path, const Json& body, int status) {
    return call(client_.Put(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json get(const std::string& path, int status) {
    return call(client_.Get(path.c_str(), auth_), status);
  }

  // Pastes `text` and marks each surface by hand (UTF-16 offsets given).
  std::string paste(const std::string& text,
                    const std::vector<std::tuple<std::string, int, int, std::string>>& marks) {
    // The paste must answer 201; its id addresses every later call for this document.
    const Json document =
        post("/api/documents/paste", {{"text", text}, {"project_id", "default"}}, 201);
    const std::string id = document["id"];
    for (const auto& [surface, start, end, type] : marks) {
      post("/api/documents/" + id + "/detections",
           {{"start", start}, {"end", end}, {"text", surface}, {"pii_type", type}}, 201);
    }
    return id;
  }

  // Members are initialized in declaration order: the server needs services_, the client needs the
  // server, so reordering these fields would read unbuilt members.
  testing::TestServices services_;
  testing::RunningServer server_{services_.server_config(kToken, kLaunch), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

// Offsets worked out: the emoji is two UTF-16 units and the space one, so "Anna Meier" (10 units)
// spans 3 to 13; ", " follows, so the 16-unit address spans 15 to 31.
TEST_F(AnonymizationApi, AnonymizeReadRenameAndGoStale) {
  // "😀 " takes three UTF-16 units before the name.
  const std::string id =
      paste("\xF0\x9F\x98\x80 Anna Meier, anna@example.org",
            {{"Anna Meier", 3, 13, "PERSON"}, {"anna@example.org", 15, 31, "EMAIL"}});

  // Before any anonymize call no result is stored, so the read is a 404 rather than an empty
  // result.
  EXPECT_EQ(get("/api/documents/" + id + "/anonymized", 404)["error_code"],
            "ANONYMIZATION_NOT_FOUND");

  const Json result =
      post("/api/documents/" + id + "/anonymize",
           {{"enabled_types", {"PERSON", "EMAIL"}}, {"confidence_threshold", 0.5}}, 200);
  EXPECT_EQ(result["anonymized_text"], "\xF0\x9F\x98\x80 [PERSON_1], [EMAIL_1]");
  EXPECT_EQ(result["project_id"], "default");
  // A fresh answer omits warnings while the stored read carries an empty array; that key is erased
  // before comparing the two whole objects.
  EXPECT_FALSE(result.contains("warnings"));
  EXPECT_EQ(result["mapping"][0], (Json{{"placeholder", "[PERSON_1]"},
                                        {"original_text", "Anna Meier"},
                                        {"pii_type", "PERSON"},
                                        {"occurrences", 1}}));
  EXPECT_EQ(result["clusters"][0]["member_texts"], Json::array({"Anna Meier"}));
  EXPECT_EQ(result["clusters"][0]["detection_count"], 1);
  EXPECT_EQ(result["stats"], (Json{{"total_replacements", 2},
                                   {"unique_entities", 2},
                                   {"pii_types_found", {"PERSON", "EMAIL"}}}));
  EXPECT_EQ(get("/api/documents/" + id, 200)["status"], "anonymized");

  Json stored = get("/api/documents/" + id + "/anonymized", 200);
  EXPECT_EQ(stored["warnings"], Json::array());
  stored.erase("warnings");
  EXPECT_EQ(stored, result);

  // Rename Anna Meier; anonymizing again applies it.
  const Json override_made =
      put("/api/projects/default/entity-labels",
          {{"pii_type", "PERSON"}, {"surface", "Anna Meier"}, {"label", "mandant"}}, 200);
  EXPECT_EQ(override_made["label"], "MANDANT");
  // An empty options object still replaces the email here, and the old [PERSON_1] entry stays in
  // the mapping marked as superseded, which is why the project mapping then counts three entries.
  const Json renamed = post("/api/documents/" + id + "/anonymize", Json::object(), 200);
  EXPECT_EQ(renamed["anonymized_text"], "\xF0\x9F\x98\x80 [MANDANT_1], [EMAIL_1]");
  EXPECT_EQ(renamed["mapping"].back()["placeholder"], "[PERSON_1]");
  EXPECT_EQ(renamed["mapping"].back()["superseded_by"], "[MANDANT_1]");
  EXPECT_EQ(renamed["mapping"][0]["label"], "MANDANT");

  const Json mapping = get("/api/projects/default/mapping", 200);
  EXPECT_EQ(mapping["entry_count"], 3);
  EXPECT_EQ(mapping["entries"].size(), 3u);

  // A rejected finding makes the stored result stale.
  const Json detections = get("/api/documents/" + id + "/detections", 200);
  // Index 1 is taken to be the email, relying on detections being listed in the order they were
  // marked.
  const std::string email_id = detections[1]["id"];
  call(client_.Patch(("/api/documents/" + id + "/detections/" + email_id).c_str(), auth_,
                     R"({"status":"rejected"})", "application/json"),
       200);
  // Rejecting a finding after anonymizing makes the stored result unreadable with 409 until
  // anonymize runs again, which then leaves the rejected email in clear text.
  const Json stale = get("/api/documents/" + id + "/anonymized", 409);
  EXPECT_EQ(stale["error_code"], "ANONYMIZATION_STALE");
  EXPECT_EQ(post("/api/documents/" + id + "/anonymize", Json::object(), 200)["anonymized_text"],
            "\xF0\x9F\x98\x80 [MANDANT_1], anna@example.org");
}

// The result carries the selection it was made with, and reading it after a
// label change applies the change with that selection, not with defaults.
TEST_F(AnonymizationApi, TheResultCarriesItsOptionsAndALabelChangeKeepsThem) {
  // The plate offset 25 counts "ä" as one unit: "Dr. " 4 + "Max Mustermann" 14 + space 1 + "fährt"
  // 5 + space 1.
  const std::string text = "Dr. Max Mustermann f\u00e4hrt B-AB 1234.";
  const Json document = post("/api/documents/paste", {{"text", text}, {"project_id", "default"}}, 201);
  const std::string id = document["id"];
  auto finding = [](std::size_t start, const std::string& surface, const std::string& type, double confidence) {
    detection::Detection d;
    d.start = d.original_start = start;
    d.end = d.original_end = start + surface.size();  // ASCII before and in the surfaces
    d.text = surface;
    d.pii_type = type;
    d.confidence = confidence;
    d.source = "pattern";
    return d;
  };
  // Findings go straight into the detection store instead of through the HTTP endpoint so their
  // confidences can be set; ASSERT stops the test if storing fails.
  ASSERT_TRUE(services_.services().detections().replace_all(
      id, std::vector<detection::Detection>{finding(4, "Max Mustermann", "PERSON", 0.6),
                                            finding(25, "B-AB 1234", "LICENSE_PLATE", 0.55)}));

  // Both confidences (0.6 and 0.55) clear the 0.5 threshold, so both findings are replaced.
  const Json made = post("/api/documents/" + id + "/anonymize",
                         {{"enabled_types", {"PERSON", "LICENSE_PLATE"}},
                          {"confidence_threshold", 0.5},
                          {"disabled_labels", {"KUNDE"}}},
                         200);
  const Json options = {{"enabled_types", {"PERSON", "LICENSE_PLATE"}},
                        {"confidence_threshold", 0.5},
                        {"disabled_labels", {"KUNDE"}}};
  EXPECT_EQ(made["anonymized_text"], "Dr. [PERSON_1] f\u00e4hrt [PLATE_1].");
  EXPECT_EQ(made["options"], options);
  EXPECT_EQ(get("/api/documents/" + id + "/anonymized", 200)["options"], options);

  // A rename brings the stored result up to date with its own threshold 0.5:
  // the plate found at 0.55 stays replaced.
  put("/api/projects/default/entity-labels",
      {{"pii_type", "PERSON"}, {"surface", "Max Mustermann"}, {"label", "MANDANT"}}, 200);
  // After a label change the read answers 200 with a refreshed text, not 409, and uses the stored
  // options: with default options and no threshold this check could not tell them apart, but a
  // threshold above 0.55 would drop the plate.
  const Json renamed = get("/api/documents/" + id + "/anonymized", 200);
  EXPECT_EQ(renamed["anonymized_text"], "Dr. [MANDANT_1] f\u00e4hrt [PLATE_1].");
  EXPECT_EQ(renamed["options"], options);
  EXPECT_EQ(renamed["warnings"], Json::array());

  // Without options nothing is limited, and the answer says so.
  const Json defaults = post("/api/documents/" + id + "/anonymize", Json::object(), 200);
  // Defaults are reported explicitly: null for no type or threshold limit, an empty array for
  // disabled labels.
  EXPECT_EQ(defaults["options"],
            (Json{{"enabled_types", nullptr}, {"confidence_threshold", nullptr}, {"disabled_labels", Json::array()}}));
  EXPECT_EQ(get("/api/documents/" + id + "/anonymized", 200)["options"], defaults["options"]);
}

TEST_F(AnonymizationApi, RefusesBadRequests) {
  const std::string id = paste("Anna Meier", {{"Anna Meier", 0, 10, "PERSON"}});
  const std::string anonymize = "/api/documents/" + id + "/anonymize";
  // A body that is not an object, is not JSON, has a non-array or non-string type list, a string
  // or out-of-range threshold, or a non-array label list gets INVALID_REQUEST_BODY.
  const std::vector<std::string> bad_bodies = {"[]",
                                               "not json",
                                               R"({"enabled_types":"PERSON"})",
                                               R"({"enabled_types":[1]})",
                                               R"({"confidence_threshold":"0.5"})",
                                               R"({"confidence_threshold":1.5})",
                                               R"({"disabled_labels":{}})"};
  for (const std::string& body : bad_bodies) {
    EXPECT_EQ(
        call(client_.Post(anonymize.c_str(), auth_, body, "application/json"), 400)["error_code"],
        "INVALID_REQUEST_BODY")
        << body;
  }
  // No body at all asks for the defaults.
  EXPECT_EQ(
      call(client_.Post(anonymize.c_str(), auth_, "", "application/json"), 200)["anonymized_text"],
      "[PERSON_1]");
  EXPECT_EQ(post("/api/documents/nope/anonymize", Json::object(), 404)["error_code"],
            "DOCUMENT_NOT_FOUND");
  EXPECT_EQ(get("/api/documents/nope/anonymized", 404)["error_code"], "DOCUMENT_NOT_FOUND");
  // The endpoints want the token headers like every other.
  EXPECT_EQ(client_.Get(("/api/documents/" + id + "/anonymized").c_str())->status, 401);
}

TEST_F(AnonymizationApi, EntityLabelsListUpsertAndRemove) {
  const std::string labels = "/api/projects/default/entity-labels";
  // A new project has no overrides; the list reports its cap of 200.
  EXPECT_EQ(get(labels, 200), (Json{{"overrides", Json::array()}, {"limit", 200}}));

  struct Refusal {
    Json body;
    std::string code;
    std::string detail_start;
  };
  // Reserved labels and malformed ones (one letter, a space, none at all) give
  // ENTITY_LABEL_INVALID; an unknown pii_type or a blank surface is a body error naming the field.
  const std::vector<Refusal> refusals = {
      {{{"pii_type", "PERSON"}, {"surface", "Anna"}, {"label", "PERSON"}},
       "ENTITY_LABEL_INVALID",
       "label_reserved"},
      {{{"pii_type", "PERSON"}, {"surface", "Anna"}, {"label", "ID"}},
       "ENTITY_LABEL_INVALID",
       "label_reserved"},
      {{{"pii_type", "PERSON"}, {"surface", "Anna"}, {"label", "X"}},
       "ENTITY_LABEL_INVALID",
       "label_invalid"},
      {{{"pii_type", "PERSON"}, {"surface", "Anna"}, {"label", "KUNDE 2"}},
       "ENTITY_LABEL_INVALID",
       "label_invalid"},
      {{{"pii_type", "PERSON"}, {"surface", "Anna"}}, "ENTITY_LABEL_INVALID", "label_invalid"},
      {{{"pii_type", "NAME"}, {"surface", "Anna"}, {"label", "KUNDE"}},
       "INVALID_REQUEST_BODY",
       "`pii_type`"},
      {{{"pii_type", "PERSON"}, {"surface", "  "}, {"label", "KUNDE"}},
       "INVALID_REQUEST_BODY",
       "`surface`"},
  };
  for (const Refusal& r : refusals) {
    const Json answer = put(labels, r.body, 400);
    EXPECT_EQ(answer["error_code"], r.code) << r.body.dump();
    // rfind with position 0 only matches at the start, so this checks that detail begins with the
    // expected prefix.
    EXPECT_EQ(answer["detail"].get<std::string>().rfind(r.detail_start, 0), 0u) << answer.dump();
  }

  const Json made =
      put(labels, {{"pii_type", "PERSON"}, {"surface", "Anna  Meier"}, {"label", "Kunde_A"}}, 200);
  EXPECT_EQ(made["label"], "KUNDE_A");
  // A lower-case, single-spaced surface updates the same override (same id) instead of adding one,
  // and the label is stored upper-cased.
  const Json changed =
      put(labels, {{"pii_type", "PERSON"}, {"surface", "anna meier"}, {"label", "MANDANT"}}, 200);
  EXPECT_EQ(changed["id"], made["id"]);
  EXPECT_EQ(get(labels, 200)["overrides"], Json::array({changed}));

  const std::string one = labels + "/" + made["id"].get<std::string>();
  // The first delete answers with the id; a second delete of the same id is a 404.
  EXPECT_EQ(call(client_.Delete(one.c_str(), auth_), 200),
            (Json{{"id", made["id"]}, {"deleted", true}}));
  EXPECT_EQ(call(client_.Delete(one.c_str(), auth_), 404)["error_code"], "ENTITY_LABEL_NOT_FOUND");
  EXPECT_EQ(get("/api/projects/nope/entity-labels", 404)["error_code"], "PROJECT_NOT_FOUND");
  EXPECT_EQ(put("/api/projects/nope/entity-labels", made, 404)["error_code"], "PROJECT_NOT_FOUND");
}

TEST_F(AnonymizationApi, ProjectMappingAnswersOnlyWhatExists) {
  // The project exists but has no mapping before anything was anonymized; an unknown project is
  // told apart as PROJECT_NOT_FOUND.
  EXPECT_EQ(get("/api/projects/default/mapping", 404)["error_code"], "MAPPING_NOT_FOUND");
  EXPECT_EQ(get("/api/projects/nope/mapping", 404)["error_code"], "PROJECT_NOT_FOUND");
  EXPECT_EQ(get("/api/projects/default/mapping/export?format=json", 404)["error_code"],
            "MAPPING_NOT_FOUND");
  // Two marks of the same surface become one entry with occurrences 2.
  const std::string id = paste("Anna Meier and Anna Meier",
                               {{"Anna Meier", 0, 10, "PERSON"}, {"Anna Meier", 15, 25, "PERSON"}});
  post("/api/documents/" + id + "/anonymize", Json::object(), 200);
  EXPECT_EQ(get("/api/projects/default/mapping", 200), (Json{{"entry_count", 1},
                                                             {"entries",
                                                              {{{"placeholder", "[PERSON_1]"},
                                                                {"original_text", "Anna Meier"},
                                                                {"pii_type", "PERSON"},
                                                                {"occurrences", 2}}}}}));

  const auto json_file =
      client_.Get("/api/projects/default/mapping/export?format=json&lang=de", auth_);
  ASSERT_TRUE(json_file);
  EXPECT_EQ(json_file->status, 200);
  EXPECT_EQ(Json::parse(json_file->body)["entries"][0]["original_text"], "Anna Meier");
  // With lang=de the CSV separates fields with semicolons, as the search for the quoted pair below
  // shows.
  const auto csv_file =
      client_.Get("/api/projects/default/mapping/export?format=csv&lang=de", auth_);
  ASSERT_TRUE(csv_file);
  EXPECT_EQ(csv_file->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_NE(csv_file->body.find("\"[PERSON_1]\";\"Anna Meier\""), std::string::npos);
  EXPECT_EQ(get("/api/projects/default/mapping/export?format=pdf", 400)["error_code"],
            "INVALID_EXPORT_FORMAT");

  // Dropping the in-memory key makes the mapping, its export and the stored result unreadable, and
  // each answers 409 KEY_RECOVERY_REQUIRED.
  services_.memory_key_store().entry.reset();
  EXPECT_EQ(get("/api/projects/default/mapping", 409)["error_code"], "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(get("/api/projects/default/mapping/export?format=csv", 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(get("/api/documents/" + id + "/anonymized", 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
}

}  // namespace
}  // namespace veskor::backend
