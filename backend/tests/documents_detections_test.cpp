/*
 * Exercises the detection store and the documents HTTP API for detections through the DocumentsApi
 * fixture. Findings are put in place with replace_all, which raises the document revision and
 * returns false for unknown or purged documents. They are then listed, patched, marked by hand and
 * bulk-updated through the endpoints under a document's detections path. cluster_key groups
 * surfaces that differ only in case and white space within one type. A confirmed or marked value
 * is added as confirmed detections at its other whole-word places in the same change, and the
 * answer lists them under propagated.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "documents/detection_store.hpp"
#include "support/documents_api.hpp"

namespace veskor::backend::documents {
namespace {

using Json = nlohmann::json;

// Builds a pattern finding whose current and original offsets are equal, with the end taken from
// the byte length of the surface.
detection::Detection found(std::size_t start, const std::string& text, const std::string& type,
                           double confidence) {
  detection::Detection d;
  d.start = d.original_start = start;
  d.end = d.original_end = start + text.size();  // the tests use ASCII surfaces
  d.text = text;
  d.pii_type = type;
  d.confidence = confidence;
  d.source = "pattern";
  return d;
}

TEST(ClusterKey, FoldsCaseAndWhiteSpaceButKeepsTypes) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"Anna Becker", "anna becker", true},   {"Anna  Becker", "Anna\nBecker", true},
      {" Anna Becker ", "Anna Becker", true}, {"Anna\u00a0Becker", "Anna Becker", true},
      {"\u00dcBERWEG", "\u00fcberweg", true}, {"Anna Becker", "Anna Beckers", false},
      {"Anna Becker", "AnnaBecker", false},   {"M\u00fcller", "Muller", false},
  };
  // Equal after folding: case, runs of spaces or a line break, leading and trailing spaces, a
  // no-break space, and upper- against lower-case umlauts; a plural, a removed space and a dropped
  // umlaut stay distinct.
  for (const auto& [a, b, same] : cases) {
    EXPECT_EQ(cluster_key(a, "PERSON") == cluster_key(b, "PERSON"), same) << a << " / " << b;
  }
  // The type is part of the key, so one surface as PERSON and as ORGANIZATION never shares a
  // cluster.
  EXPECT_NE(cluster_key("Anna Becker", "PERSON"), cluster_key("Anna Becker", "ORGANIZATION"));
}

// Fixture helpers: document_with pastes a text and writes findings straight into the store without
// any detection run; list reads the API listing and expects 200; revision reads the stored
// document's revision.
class DetectionsApi : public testing::DocumentsApi {
 protected:
  // A pasted document whose detections are the given findings.
  std::string document_with(const std::string& text,
                            const std::vector<detection::Detection>& findings) {
    // The pasted document's id keys every later request and store call.
    const std::string id = paste(text)["id"];
    EXPECT_TRUE(services_.services().detections().replace_all(id, findings));
    return id;
  }
  Json list(const std::string& id) {
    return body_of(get("/api/documents/" + id + "/detections"), 200);
  }
  std::int64_t revision(const std::string& id) {
    return services_.services().documents().find(id)->revision;
  }

  // Anna Becker at 0 and 41 (other case), an e-mail at 18, an organisation
  // "Anna Becker" at 60 (same surface, other type).
  const std::string text_ =
      "Anna Becker wrote anna@example.org to ANNA BECKER. Then Anna Becker GmbH.";
  // The offsets 0, 18, 38 and 56 are byte positions in text_; since text_ is ASCII, they are also
  // its UTF-16 offsets.
  std::vector<detection::Detection> findings_ = {
      found(0, "Anna Becker", "PERSON", 0.95), found(18, "anna@example.org", "EMAIL", 0.9),
      found(38, "ANNA BECKER", "PERSON", 0.5), found(56, "Anna Becker", "ORGANIZATION", 0.7)};
};

TEST_F(DetectionsApi, ReplacedDetectionsAreListedInOrderWithClusters) {
  // Given out of order: the store answers in text order.
  std::vector<detection::Detection> shuffled = {findings_[2], findings_[0], findings_[3],
                                                findings_[1]};
  const std::string id = document_with(text_, shuffled);
  const Json detections = list(id);
  ASSERT_EQ(detections.size(), 4u);
  std::vector<std::int64_t> starts;
  std::set<std::string> ids;
  for (const Json& d : detections) {
    starts.push_back(d["start"]);
    ids.insert(d["id"].get<std::string>());
    // Stored findings start as pending, and the fields a finding leaves empty come back as JSON
    // null.
    EXPECT_EQ(d["status"], "pending");
    EXPECT_EQ(d["source"], "pattern");
    EXPECT_TRUE(d["cluster_id"].is_string());
    EXPECT_TRUE(d["metadata_json"].is_null());
    EXPECT_TRUE(d["rule_id"].is_null());
  }
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 18, 38, 56}));
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(detections[0]["text"], "Anna Becker");
  EXPECT_EQ(detections[0]["confidence"], 0.95);
  // The two PERSON surfaces differ only in case and share a cluster; the organisation with the
  // same surface and the e-mail each get another.
  EXPECT_EQ(detections[0]["cluster_id"], detections[2]["cluster_id"]);
  EXPECT_NE(detections[0]["cluster_id"], detections[3]["cluster_id"]);
  EXPECT_NE(detections[0]["cluster_id"], detections[1]["cluster_id"]);

  // Replacing again gives fresh ids and raises the revision.
  const std::int64_t before = revision(id);
  ASSERT_TRUE(services_.services().detections().replace_all(id, findings_));
  EXPECT_GT(revision(id), before);
  // None of the earlier ids is listed after the second replace.
  for (const Json& d : list(id)) EXPECT_FALSE(ids.count(d["id"].get<std::string>()));

  // An unknown document makes replace_all return false and the listing answer 404.
  EXPECT_FALSE(services_.services().detections().replace_all("nope", findings_));
  EXPECT_EQ(body_of(get("/api/documents/nope/detections"), 404)["error_code"],
            "DOCUMENT_NOT_FOUND");
}

TEST_F(DetectionsApi, PatchChangesStatusOrTypeAndLabel) {
  const std::string id = document_with(text_, findings_);
  const Json detections = list(id);
  const std::string path = "/api/documents/" + id + "/detections/";
  const std::string person = detections[0]["id"];
  const std::string org = detections[3]["id"];

  // The status can move between all three values in turn, and the stored text stays unchanged.
  for (const std::string status : {"confirmed", "rejected", "pending"}) {
    const Json changed = body_of(patch(path + person, {{"status", status}}), 200);
    EXPECT_EQ(changed["status"], status);
    EXPECT_EQ(changed["text"], "Anna Becker");
  }

  // The organisation becomes a person: confirmed, in the cluster of its surface.
  const std::int64_t before = revision(id);
  // Changing the type alone also confirms the detection and recomputes its cluster from surface
  // and new type, so it joins the cluster of the first PERSON detection.
  const Json retyped = body_of(patch(path + org, {{"pii_type", "PERSON"}}), 200);
  EXPECT_EQ(retyped["pii_type"], "PERSON");
  EXPECT_EQ(retyped["status"], "confirmed");
  EXPECT_EQ(retyped["cluster_id"], detections[0]["cluster_id"]);
  EXPECT_GT(revision(id), before);

  const Json labelled =
      body_of(patch(path + org, {{"pii_type", "OTHER"}, {"custom_label", " MANDANT "}}), 200);
  EXPECT_EQ(labelled["pii_type"], "OTHER");
  EXPECT_EQ(Json::parse(labelled["metadata_json"].get<std::string>()),
            (Json{{"custom_label", "MANDANT"}}));
  EXPECT_EQ(*services_.services().detections().get(id, org)->custom_label, "MANDANT");
  // A type without a label drops the label.
  EXPECT_TRUE(
      body_of(patch(path + org, {{"pii_type", "LOCATION"}}), 200)["metadata_json"].is_null());
  EXPECT_EQ(list(id)[3]["pii_type"], "LOCATION");

  // Refused bodies: an empty object, an unknown or non-string status, a type outside the known
  // set, and a non-string label.
  const std::vector<std::pair<Json, std::string>> refused = {
      {Json::object(), "INVALID_DETECTION"},
      {{{"status", "done"}}, "INVALID_DETECTION"},
      {{{"status", 1}}, "INVALID_DETECTION"},
      {{{"pii_type", "NAME"}}, "INVALID_DETECTION"},
      {{{"pii_type", "OTHER"}, {"custom_label", 3}}, "INVALID_DETECTION"},
  };
  for (const auto& [body, code] : refused) {
    EXPECT_EQ(body_of(patch(path + person, body), 400)["error_code"], code) << body.dump();
  }
  // An unknown detection under a known document answers DETECTION_NOT_FOUND, while an unknown
  // document answers DOCUMENT_NOT_FOUND even with a real detection id.
  EXPECT_EQ(body_of(patch(path + "nope", {{"status", "confirmed"}}), 404)["error_code"],
            "DETECTION_NOT_FOUND");
  EXPECT_EQ(body_of(patch("/api/documents/nope/detections/" + person, {{"status", "confirmed"}}),
                    404)["error_code"],
            "DOCUMENT_NOT_FOUND");
}

TEST_F(DetectionsApi, ManualMarkingUsesUtf16OffsetsAndJoinsTheCluster) {
  // The emoji takes two UTF-16 units: "Anna Becker" starts at 3.
  const std::string id = document_with("\U0001F600 Anna Becker und Anna Becker", {});
  const std::string path = "/api/documents/" + id + "/detections";
  const Json first = body_of(
      post(path, {{"start", 3}, {"end", 14}, {"text", "Anna Becker"}, {"pii_type", "PERSON"}}),
      201);
  // A manual marking is stored as confirmed with source manual, confidence 1 and original offsets
  // equal to the given ones.
  EXPECT_EQ(first["status"], "confirmed");
  EXPECT_EQ(first["source"], "manual");
  EXPECT_EQ(first["start"], 3);
  EXPECT_EQ(first["end"], 14);
  EXPECT_EQ(first["original_start"], 3);
  EXPECT_EQ(first["confidence"], 1.0);
  EXPECT_TRUE(first["metadata_json"].is_null());
  // 19 is the first span's end of 14 plus the five units of the word between, so this is the
  // name's second place, which the first marking already covered by propagation.
  const Json second = body_of(post(path, {{"start", 19},
                                          {"end", 30},
                                          {"text", "Anna Becker"},
                                          {"pii_type", "PERSON"},
                                          {"custom_label", "MANDANT"}}),
                              201);
  EXPECT_EQ(second["cluster_id"], first["cluster_id"]);
  EXPECT_EQ(Json::parse(second["metadata_json"].get<std::string>())["custom_label"], "MANDANT");
  // The first marking also marked the other place of the name; the second
  // found it marked and added nothing.
  ASSERT_EQ(first["propagated"].size(), 1u);
  EXPECT_EQ(second["propagated"], Json::array());
  Json first_record = first;
  first_record.erase("propagated");
  Json second_record = second;
  second_record.erase("propagated");
  // The listing holds the first marking, the detection it propagated and the second marking, the
  // latter two both at 19 with the propagated one first; propagated is part of the answer, not of
  // the stored record.
  EXPECT_EQ(list(id), (Json{first_record, first["propagated"][0], second_record}));

  // Refused markings: an end past the text's 30 units, a start after the end, a span starting
  // inside the emoji's two units, text that differs from the span, an unknown type, missing
  // offsets and an offset given as a string.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"beyond the text",
       {{"start", 19}, {"end", 31}, {"text", "Anna Becker"}, {"pii_type", "PERSON"}}},
      {"reversed", {{"start", 14}, {"end", 3}, {"text", "Anna Becker"}, {"pii_type", "PERSON"}}},
      {"inside the emoji", {{"start", 1}, {"end", 3}, {"text", " "}, {"pii_type", "PERSON"}}},
      {"other text", {{"start", 3}, {"end", 14}, {"text", "Anna Beckel"}, {"pii_type", "PERSON"}}},
      {"unknown type", {{"start", 3}, {"end", 14}, {"text", "Anna Becker"}, {"pii_type", "NAME"}}},
      {"no offsets", {{"text", "Anna Becker"}, {"pii_type", "PERSON"}}},
      {"offset text",
       {{"start", "3"}, {"end", 14}, {"text", "Anna Becker"}, {"pii_type", "PERSON"}}},
  };
  for (const auto& [name, body] : refused) {
    EXPECT_EQ(body_of(post(path, body), 400)["error_code"], "INVALID_DETECTION") << name;
  }
  // None of the refused posts was stored.
  EXPECT_EQ(list(id).size(), 3u);
  EXPECT_EQ(body_of(post("/api/documents/nope/detections",
                         {{"start", 0}, {"end", 1}, {"text", "a"}, {"pii_type", "PERSON"}}),
                    404)["error_code"],
            "DOCUMENT_NOT_FOUND");
}

TEST_F(DetectionsApi, BulkActionsCountWhatChanged) {
  const std::string id = document_with(text_, findings_);  // confidences 0.95, 0.9, 0.5, 0.7
  const std::string path = "/api/documents/" + id + "/detections/bulk-update";
  const std::string rejected = list(id)[2]["id"];
  body_of(patch("/api/documents/" + id + "/detections/" + rejected, {{"status", "rejected"}}), 200);

  // Each step holds the request body, the expected updated_count, the number of propagated
  // detections and the listing's statuses afterwards.
  struct Step {
    Json body;
    std::int64_t updated;
    std::size_t propagated;
    std::vector<std::string> statuses;
  };
  // Confirming "Anna Becker" marks its place at 38, which only the rejected
  // detection covered: a confirmed detection joins there (listed after it).
  const std::vector<Step> steps = {
      {{{"action", "confirm_high_confidence"}, {"confidence_threshold", 0.9}},
       2,
       1,
       {"confirmed", "confirmed", "rejected", "confirmed", "pending"}},
      {{{"action", "confirm_all"}}, 1, 0, {"confirmed", "confirmed", "rejected", "confirmed", "confirmed"}},
      {{{"action", "confirm_all"}}, 0, 0, {"confirmed", "confirmed", "rejected", "confirmed", "confirmed"}},
      {{{"action", "reset_all"}}, 5, 0, {"pending", "pending", "pending", "pending", "pending"}},
      {{{"action", "confirm_high_confidence"}, {"confidence_threshold", 1}},
       0,
       0,
       {"pending", "pending", "pending", "pending", "pending"}},
  };
  // Threshold 0.9 confirms the 0.95 and 0.9 findings, so the comparison is inclusive. confirm_all
  // then changes only the pending organisation and leaves the rejected detection alone. reset_all
  // sets all five back to pending, the rejected one included, and a threshold of 1 matches none of
  // the confidences.
  for (const Step& step : steps) {
    const Json answer = body_of(post(path, step.body), 200);
    EXPECT_EQ(answer["updated_count"], step.updated) << step.body.dump();
    EXPECT_EQ(answer["propagated"].size(), step.propagated) << step.body.dump();
    std::vector<std::string> statuses;
    for (const Json& d : list(id)) statuses.push_back(d["status"]);
    EXPECT_EQ(statuses, step.statuses) << step.body.dump();
  }

  for (const Json& body :
       {Json{{"action", "confirm_some"}}, Json::object(),
        Json{{"action", "confirm_high_confidence"}},
        Json{{"action", "confirm_high_confidence"}, {"confidence_threshold", 2}}}) {
    // Refused: an unknown action, no action, and a threshold that is missing or above 1.
    EXPECT_EQ(body_of(post(path, body), 400)["error_code"], "INVALID_DETECTION") << body.dump();
  }
  EXPECT_EQ(body_of(post("/api/documents/nope/detections/bulk-update", {{"action", "confirm_all"}}),
                    404)["error_code"],
            "DOCUMENT_NOT_FOUND");
}

// A confirmed or marked value is marked at its other whole-word places in the
// same change, and the answer lists what was added.
TEST_F(DetectionsApi, ConfirmingAValueMarksItsOtherPlaces) {
  const std::string text =
      "Sehr geehrter Herr Max Mustermann,\nMax Mustermann wohnt hier. MAX  MUSTERMANN zahlt.\n"
      "Maxi Mustermanns Max Mustermann GmbH.";
  // The detector found the name after the salutation only, and the company.
  const std::size_t company = text.find("Max Mustermann GmbH");
  const std::string id = document_with(
      text, {found(19, "Max Mustermann", "PERSON", 0.6),
             found(company, "Max Mustermann GmbH", "ORGANIZATION", 0.7)});
  const std::string base = "/api/documents/" + id + "/detections";
  const Json before = list(id);
  const std::string name = before[0]["id"];
  const std::int64_t revision_before = revision(id);

  const Json confirmed = body_of(patch(base + "/" + name, {{"status", "confirmed"}}), 200);
  EXPECT_EQ(confirmed["status"], "confirmed");
  // Propagation finds the places at 35 and 62. Folding case and spaces matches the upper-case,
  // double-spaced form. The longer words Maxi and Mustermanns give no whole-word match, and the
  // name inside the company name lies under the pending company detection.
  ASSERT_EQ(confirmed["propagated"].size(), 2u);
  const std::vector<std::pair<std::size_t, std::string>> places = {{35, "Max Mustermann"},
                                                                   {62, "MAX  MUSTERMANN"}};
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Json& added = confirmed["propagated"][i];
    EXPECT_EQ(added["start"], places[i].first);
    EXPECT_EQ(added["end"], places[i].first + places[i].second.size());
    EXPECT_EQ(added["original_start"], places[i].first);
    EXPECT_EQ(added["text"], places[i].second);
    EXPECT_EQ(added["pii_type"], "PERSON");
    EXPECT_EQ(added["status"], "confirmed");
    EXPECT_EQ(added["cluster_id"], confirmed["cluster_id"]);
  }
  // Stored in the same change: the list shows them, the revision rose once.
  EXPECT_EQ(list(id).size(), 4u);
  EXPECT_EQ(revision(id), revision_before + 1);

  // Confirming again finds every place marked; a pending or rejected change adds nothing.
  EXPECT_EQ(body_of(patch(base + "/" + name, {{"status", "confirmed"}}), 200)["propagated"], Json::array());
  EXPECT_EQ(body_of(patch(base + "/" + name, {{"status", "pending"}}), 200)["propagated"], Json::array());

  // A reclassification confirms too: the company's value "Max Mustermann GmbH"
  // stands nowhere else.
  const std::string org = before[1]["id"];
  const Json retyped =
      body_of(patch(base + "/" + org, {{"pii_type", "OTHER"}, {"custom_label", "FIRMA"}}), 200);
  EXPECT_EQ(retyped["propagated"], Json::array());
}

TEST_F(DetectionsApi, MarkedValuesCarryTypeLabelAndClusterToTheirOtherPlaces) {
  // The places of the value start at 5, 13 and 27; the one followed by a zero is no whole-word
  // match.
  const std::string text = "Akte ACME-7: ACME-7 zahlt, acme-7 nicht; ACME-70 ist anders.";
  const std::string id = document_with(text, {});
  const std::string base = "/api/documents/" + id + "/detections";
  // The second place was looked at and rejected as some other finding.
  const std::string rejected =
      body_of(post(base, {{"start", 13}, {"end", 19}, {"text", "ACME-7"}, {"pii_type", "CASE_NUMBER"}}), 201)["id"];
  // Rejects every listed detection, including any the first marking propagated, so each place of
  // the value is covered only by rejected detections.
  for (const Json& d : list(id)) {
    body_of(patch(base + "/" + d["id"].get<std::string>(), {{"status", "rejected"}}), 200);
  }

  const Json marked = body_of(post(base, {{"start", 5},
                                          {"end", 11},
                                          {"text", "ACME-7"},
                                          {"pii_type", "OTHER"},
                                          {"custom_label", "KUNDE"}}),
                              201);
  // Marked at 5 with a label, the value propagates to 13 and to the lower-case place, each with
  // the marking's type, label and cluster.
  ASSERT_EQ(marked["propagated"].size(), 2u);
  EXPECT_EQ(marked["propagated"][0]["start"], 13);  // only a rejected detection lay there
  EXPECT_EQ(marked["propagated"][1]["text"], "acme-7");
  for (const Json& added : marked["propagated"]) {
    EXPECT_EQ(added["pii_type"], "OTHER");
    EXPECT_EQ(Json::parse(added["metadata_json"].get<std::string>()), (Json{{"custom_label", "KUNDE"}}));
    EXPECT_EQ(added["cluster_id"], marked["cluster_id"]);
    EXPECT_EQ(added["status"], "confirmed");
  }
  // A new detection is added at 13 instead of the rejected one being reused.
  EXPECT_NE(rejected, marked["propagated"][0]["id"]);
}

TEST_F(DetectionsApi, PurgeAndDeletionTakeTheDetectionsAlong) {
  const std::string purged = document_with(text_, findings_);
  const std::string deleted = document_with(text_, findings_);
  body_of(post("/api/documents/" + purged + "/purge", Json::object()), 200);
  // Purging empties the listing.
  EXPECT_EQ(list(purged), Json::array());
  // A run that ends after the purge stores nothing and leaves the status.
  EXPECT_FALSE(services_.services().detections().replace_all(purged, findings_));
  EXPECT_FALSE(services_.services().documents().set_status(purged, "detected"));
  EXPECT_EQ(list(purged), Json::array());
  // The status stays purged after the refused change.
  EXPECT_EQ(body_of(get("/api/documents/" + purged), 200)["status"], "purged");
  body_of(del("/api/documents/" + deleted), 200);
  // Deleting the document also removes its detections from the store.
  EXPECT_TRUE(services_.services().detections().list(deleted).empty());
}

}  // namespace
}  // namespace veskor::backend::documents
