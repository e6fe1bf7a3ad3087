#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/profile_apply.hpp"
#include "support/documents_api.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

detection::UserRule term_rule(std::string term, std::string kind, std::optional<std::string> type,
                              std::optional<std::string> label = std::nullopt) {
  return {"", std::move(term), std::move(kind), "term", std::move(type), std::move(label), false, true};
}

class RulesProfilesApi : public DocumentsApi {
 protected:
  rules::RuleStore& rules_ = services_.services().rules();
  profiles::ProfileStore& profiles_ = services_.services().profiles();

  Json settings() { return body_of(get("/api/settings"), 200); }
  std::vector<bool> enabled_flags() {
    std::vector<bool> flags;
    const Json listed = body_of(get("/api/rules"), 200);
    for (const Json& rule : listed["rules"]) flags.push_back(rule["enabled"]);
    return flags;
  }
};

TEST_F(RulesProfilesApi, RulesAreListedSwitchedAndDeleted) {
  EXPECT_EQ(body_of(get("/api/rules"), 200), (Json{{"rules", Json::array()}}));
  const auto firm = rules_.add(term_rule("Muster & Partner", "never_flag", std::nullopt));
  const auto client = rules_.add(term_rule("Mandant Falke", "always_flag", std::nullopt, "MANDANT"));

  const Json listed = body_of(get("/api/rules"), 200)["rules"];
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], (Json{{"id", firm.rule.id},
                             {"term", "Muster & Partner"},
                             {"kind", "never_flag"},
                             {"pii_type", nullptr},
                             {"case_sensitive", false},
                             {"whole_word", true},
                             {"rule_type", "term"},
                             {"label", nullptr},
                             {"enabled", true},
                             {"hit_count", 0},
                             {"last_hit_at", nullptr}}));
  EXPECT_EQ(listed[1]["label"], "MANDANT");

  const Json off = body_of(patch("/api/rules/" + firm.rule.id, {{"enabled", false}}), 200);
  EXPECT_EQ(off["enabled"], false);
  EXPECT_EQ(enabled_flags(), (std::vector<bool>{false, true}));
  EXPECT_EQ(patch("/api/rules/" + firm.rule.id, {{"enabled", "no"}})->status, 400);
  EXPECT_EQ(patch("/api/rules/no-such-rule", {{"enabled", true}})->status, 404);

  EXPECT_EQ(body_of(del("/api/rules/" + client.rule.id), 200), (Json{{"id", client.rule.id}, {"deleted", true}}));
  EXPECT_EQ(del("/api/rules/" + client.rule.id)->status, 404);
  EXPECT_EQ(body_of(get("/api/rules"), 200)["rules"].size(), 1u);
}

TEST_F(RulesProfilesApi, EnabledRulesTakePartInARunAndCountTheirHits) {
  const auto flag = rules_.add(term_rule("Projekt Falke", "always_flag", std::nullopt, "PROJEKT"));
  const auto off = rules_.add(term_rule("Lindenallee", "always_flag", "ADDRESS"), false);
  const std::string id = paste("Projekt Falke, Lindenallee 14, und wieder Projekt Falke.")["id"];
  httplib::Client client = server_.client();
  const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
  ASSERT_EQ(answer.events.back().event, "complete") << answer.body;

  int flagged = 0;
  for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200)) {
    if (d["text"] == "Projekt Falke") {
      ++flagged;
      EXPECT_EQ(d["source"], "rule");
      EXPECT_EQ(d["rule_id"], flag.rule.id);
      EXPECT_EQ(d["pii_type"], "OTHER");
      EXPECT_EQ(Json::parse(d["metadata_json"].get<std::string>())["custom_label"], "PROJEKT");
    }
    EXPECT_NE(d["rule_id"], off.rule.id);
  }
  EXPECT_EQ(flagged, 2);
  const Json doc = body_of(get("/api/documents/" + id), 200);
  EXPECT_EQ(doc["detection_inputs"]["ruleSig"], flag.rule.id);
  const auto counted = rules_.get(flag.rule.id);
  EXPECT_EQ(counted->hit_count, 2);
  EXPECT_TRUE(counted->last_hit_at.has_value());
  EXPECT_EQ(rules_.get(off.rule.id)->hit_count, 0);
}

TEST_F(RulesProfilesApi, ApplyingAProfileSetsTheSettingsAndExactlyItsRules) {
  const auto a = rules_.add(term_rule("Alpha", "never_flag", std::nullopt));
  const auto b = rules_.add(term_rule("Beta", "never_flag", std::nullopt));
  profiles::Setup setup{{"PERSON", "EMAIL"}, 0.55, "de", "fast", true};
  const auto profile = profiles_.add("Kanzlei", setup, {b.rule.id, "deleted-rule"});
  ASSERT_TRUE(profile);
  EXPECT_FALSE(profiles_.add("Kanzlei", setup, {}));  // names are unique

  const Json listed = body_of(get("/api/profiles"), 200);
  EXPECT_EQ(listed, (Json{{"profiles",
                           {{{"id", profile->id},
                             {"name", "Kanzlei"},
                             {"pii_types", {"PERSON", "EMAIL"}},
                             {"threshold", 0.55},
                             {"detection_language", "de"},
                             {"detection_depth", "fast"},
                             {"public_authorities_are_pii", true},
                             {"rule_ids", {b.rule.id, "deleted-rule"}}}}}}));

  EXPECT_EQ(body_of(post("/api/profiles/" + profile->id + "/apply", Json::object()), 200),
            (Json{{"missing_rule_ids", {"deleted-rule"}}}));
  const Json s = settings();
  EXPECT_EQ(s["default_pii_types"], (Json{"PERSON", "EMAIL"}));
  EXPECT_EQ(s["default_threshold"], "0.55");
  EXPECT_EQ(s["detection_language"], "de");
  EXPECT_EQ(s["detection_depth"], "fast");
  EXPECT_EQ(s["public_authorities_are_pii"], true);
  EXPECT_EQ(enabled_flags(), (std::vector<bool>{false, true}));
  (void)a;
  EXPECT_EQ(post("/api/profiles/no-such-profile/apply", Json::object())->status, 404);
}

TEST_F(RulesProfilesApi, ApplyingAPresetSwitchesEveryRuleOffAndRefusesBadBodies) {
  rules_.add(term_rule("Alpha", "never_flag", std::nullopt));
  rules_.add(term_rule("Beta", "never_flag", std::nullopt));
  rules_.add(term_rule("Gamma", "never_flag", std::nullopt), false);
  const Json preset = {{"pii_types", {"PERSON", "ADDRESS", "DATE"}},
                       {"threshold", 0.5},
                       {"detection_language", "both"},
                       {"detection_depth", "thorough"},
                       {"public_authorities_are_pii", false}};
  const Json before = settings();
  const std::vector<std::pair<std::string, Json>> bad = {
      {"threshold", 1.5}, {"threshold", "0.5"}, {"pii_types", {"PERSON", "NOPE"}},
      {"detection_language", "fr"}, {"detection_depth", nullptr}, {"public_authorities_are_pii", "false"}};
  for (const auto& [key, value] : bad) {
    Json body = preset;
    body[key] = value;
    const Json refused = body_of(post("/api/profiles/apply-preset", body), 400);
    EXPECT_EQ(refused["error_code"], "INVALID_PROFILE") << key;
  }
  EXPECT_EQ(settings(), before);
  EXPECT_EQ(enabled_flags(), (std::vector<bool>{true, true, false}));

  EXPECT_EQ(body_of(post("/api/profiles/apply-preset", preset), 200), (Json{{"rules_disabled", 2}}));
  EXPECT_EQ(enabled_flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(settings()["default_pii_types"], (Json{"PERSON", "ADDRESS", "DATE"}));
  EXPECT_EQ(settings()["default_threshold"], "0.5");
  EXPECT_EQ(body_of(post("/api/profiles/apply-preset", preset), 200), (Json{{"rules_disabled", 0}}));
}

TEST(ThresholdText, PlainDecimalsTheSettingsAccept) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.5, "0.5"}, {0.55, "0.55"}, {1.0, "1"}, {0.0, "0"}, {0.30000000000000004, "0.30000000000000004"}, {1e-7, "0.0000001"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(profiles::threshold_text(value), text);
    EXPECT_TRUE(settings::check_setting("default_threshold", text)) << text;
  }
}

}  // namespace
}  // namespace veskor::backend::testing
