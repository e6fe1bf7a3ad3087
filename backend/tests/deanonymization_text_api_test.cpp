/*
 * Tests the HTTP text restore through the RestoreApi fixture's post, put, mark_and_anonymize and
 * restore_text helpers, the last taking an expected status and a project id. A document is pasted
 * and anonymized first, then texts are sent for restoring and the JSON answer is checked field by
 * field. exact_restore is true only when the text equals the document's current anonymized result.
 * placeholder_spans covers every recognised placeholder, restored or not. Other tests cover label
 * overrides, span offsets, one project per mapping, refused requests, and that neither the sent
 * text nor a restored original lands in the data directory in plain form.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/restore_api.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;

class TextRestoreApi : public testing::RestoreApi {};

// Whether any file of the data directory holds `needle` in the clear.
bool data_dir_holds(const std::filesystem::path& dir, const std::string& needle) {
  // Reads every regular file under the directory as raw bytes, so a plain substring match finds
  // the needle only where it is stored unencrypted.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(needle) != std::string::npos) return true;
  }
  return false;
}

Json spans(std::initializer_list<std::pair<int, int>> ranges) {
  Json out = Json::array();
  for (const auto& [begin, end] : ranges) out.push_back({{"begin", begin}, {"end", end}});
  return out;
}

TEST_F(TextRestoreApi, ModelAnswerExactAnswerAndUnknownPlaceholders) {
  // Two spellings of the name both map to [PERSON_1], so an exact restore must give back the
  // document's own spellings, not one original.
  const std::string letter = "Anna Meier schreibt an anna@example.org.\nANNA MEIER gr\xC3\xBC\xC3\x9Ft.";
  const Json document = post("/api/documents/paste", {{"text", letter}}, 201);
  const Json result =
      mark_and_anonymize(document, {{"Anna Meier", "PERSON"}, {"ANNA MEIER", "PERSON"}, {"anna@example.org", "EMAIL"}});
  ASSERT_EQ(result["anonymized_text"], "[PERSON_1] schreibt an [EMAIL_1].\n[PERSON_1] gr\xC3\xBC\xC3\x9Ft.");

  // The anonymized text as it was: the document comes back byte for byte,
  // both spellings of the name included.
  const Json exact = restore_text(result["anonymized_text"]);
  // The spans trace the text: [PERSON_1] is 10 bytes at 0, " schreibt an " moves to 23, [EMAIL_1]
  // ends at 32, ".\n" moves to 34, and the second [PERSON_1] ends at 44.
  EXPECT_EQ(exact, (Json{{"restored_text", letter},
                         {"replacements_made", 3},
                         {"unmatched_placeholders", Json::array()},
                         {"placeholder_spans", spans({{0, 10}, {23, 32}, {34, 44}})},
                         {"exact_restore", true}}));

  // A model's rewrite: the mapping's originals, one unknown placeholder.
  const Json edited = restore_text("Zusammenfassung: [PERSON_1]s Anfrage an [EMAIL_1] ([PERSON_7], [PERSON_7]).");
  // The spans cover the unknown [PERSON_7] twice, though it is listed only once and not replaced:
  // 4 spans, 2 replacements.
  EXPECT_EQ(edited, (Json{{"restored_text",
                           "Zusammenfassung: Anna Meiers Anfrage an anna@example.org ([PERSON_7], [PERSON_7])."},
                          {"replacements_made", 2},
                          {"unmatched_placeholders", {"[PERSON_7]"}},
                          {"placeholder_spans", spans({{17, 27}, {40, 49}, {51, 61}, {63, 73}})},
                          {"exact_restore", false}}));

  // One changed character is no longer the reviewed result.
  const std::string almost = std::string(result["anonymized_text"]) + " ";
  EXPECT_EQ(restore_text(almost)["exact_restore"], false);
}

TEST_F(TextRestoreApi, PlaceholdersSupersededByALabelOverrideStillRestore) {
  const Json document = post("/api/documents/paste", {{"text", "Brief von Anna Meier"}}, 201);
  const Json before = mark_and_anonymize(document, {{"Anna Meier", "PERSON"}});
  ASSERT_EQ(before["anonymized_text"], "Brief von [PERSON_1]");
  // A label override for this name followed by a fresh anonymization makes [KLIENT_1] the current
  // placeholder and supersedes [PERSON_1].
  put("/api/projects/default/entity-labels", {{"pii_type", "PERSON"}, {"surface", "Anna Meier"}, {"label", "klient"}},
      200);
  const Json after = post("/api/documents/" + std::string(document["id"]) + "/anonymize", Json::object(), 200);
  ASSERT_EQ(after["anonymized_text"], "Brief von [KLIENT_1]");

  const Json restored = restore_text("[PERSON_1] und [KLIENT_1]");
  EXPECT_EQ(restored["restored_text"], "Anna Meier und Anna Meier");
  EXPECT_EQ(restored["replacements_made"], 2);
  EXPECT_EQ(restored["unmatched_placeholders"], Json::array());
  // Both labels as a model rewrites them.
  const Json rewritten = restore_text("[person-1], [ Klient_01 ] und \\[KLIENT\\_1\\]; [klient 2]");
  // "[ Klient_01 ]" restores despite the spaces and the leading zero, while "[klient 2]" has no
  // entry and is listed.
  EXPECT_EQ(rewritten["restored_text"], "Anna Meier, Anna Meier und Anna Meier; [klient 2]");
  EXPECT_EQ(rewritten["replacements_made"], 3);
  EXPECT_EQ(rewritten["unmatched_placeholders"], Json::array({"[klient 2]"}));
  // The superseded text is no longer the document's current result.
  EXPECT_EQ(restore_text("Brief von [PERSON_1]")["exact_restore"], false);
  EXPECT_EQ(restore_text("Brief von [KLIENT_1]")["exact_restore"], true);
}

// The spans cut out of the input, as sent, exactly the placeholders the
// restore recognised, in every form, restored or not, multi-byte text before
// them included; ordinary bracketed text and bare words are not among them.
TEST_F(TextRestoreApi, PlaceholderSpansCutTheRecognisedPlaceholdersOutOfTheInput) {
  const Json document = post("/api/documents/paste", {{"text", "Anna Meier"}}, 201);
  mark_and_anonymize(document, {{"Anna Meier", "PERSON"}});
  const struct {
    std::string input;
    std::vector<std::string> placeholders;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F\xE2\x80\x94 [PERSON_1]", {"[PERSON_1]"}},
      {"\xC3\x9C\xF0\x9F\x98\x80 [PERSON_1], PERSON_1 und [Person 1].", {"[PERSON_1]", "PERSON_1", "[Person 1]"}},
      {"Stra\xC3\x9F\x65 [PERSON_9] PERSON_9 [person 9] [Anlage 2] HTTP_2 [PERSON_9]",
       {"[PERSON_9]", "PERSON_9", "[person 9]", "[PERSON_9]"}},
      {"\xE2\x82\xAC [ Person-01 ] [Anlage 2]", {"[ Person-01 ]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Json restored = restore_text(c.input);
    std::vector<std::string> cut;
    std::size_t last_end = 0;
    // Each span must start at or after the previous end, be non-empty and lie within the input's
    // byte length; then the cut pieces are compared with the expected placeholders.
    for (const Json& span : restored.at("placeholder_spans")) {
      const std::size_t begin = span.at("begin"), end = span.at("end");
      ASSERT_LE(last_end, begin);
      ASSERT_LT(begin, end);
      ASSERT_LE(end, c.input.size());
      cut.push_back(c.input.substr(begin, end - begin));
      last_end = end;
    }
    EXPECT_EQ(cut, c.placeholders);
  }
}

TEST_F(TextRestoreApi, ProjectsKeepTheirOwnMappings) {
  const Json document = post("/api/documents/paste", {{"text", "Anna Meier"}}, 201);
  mark_and_anonymize(document, {{"Anna Meier", "PERSON"}});
  const Json other = post("/api/projects", {{"name", "Zweites"}}, 201);
  // The new project has no mapping, so a placeholder from the default project is listed as
  // unmatched there.
  const Json restored = restore_text("[PERSON_1]", 200, other["id"]);
  EXPECT_EQ(restored["restored_text"], "[PERSON_1]");
  EXPECT_EQ(restored["unmatched_placeholders"], Json::array({"[PERSON_1]"}));
}

TEST_F(TextRestoreApi, RefusalsAndNothingStored) {
  EXPECT_EQ(restore_text("[PERSON_1]", 404, "no-such-project")["error_code"], "PROJECT_NOT_FOUND");
  // A missing text field and a non-string project_id are both refused as an invalid body.
  EXPECT_EQ(post("/api/anonymization/deanonymize", {{"project_id", "default"}}, 400)["error_code"],
            "INVALID_REQUEST_BODY");
  EXPECT_EQ(post("/api/anonymization/deanonymize", {{"project_id", 3}, {"text", "x"}}, 400)["error_code"],
            "INVALID_REQUEST_BODY");

  const Json document = post("/api/documents/paste", {{"text", "Anna Meier"}}, 201);
  mark_and_anonymize(document, {{"Anna Meier", "PERSON"}});
  // A distinct marker makes any stored copy of the request text easy to find in the data
  // directory.
  const std::string marker = "Antwortmarker-7QX2";
  const Json restored = restore_text(marker + " [PERSON_1]");
  EXPECT_EQ(restored["restored_text"], marker + " Anna Meier");
  EXPECT_FALSE(data_dir_holds(services_.data_dir(), marker));
  EXPECT_FALSE(data_dir_holds(services_.data_dir(), "Anna Meier"));
}

}  // namespace
}  // namespace veskor::backend
