/*
 * Drives the rule store and the profile store through a running server built by DocumentsApi, with
 * rules_ and profiles_ reaching the same stores directly for setup and checks. Rules are added,
 * listed, switched, deleted, sealed at rest and used in detection runs that count their hits; new
 * rules are checked against each limit and a cap of 500. Profiles are created, renamed, replaced
 * and deleted, and applying one sets the detection settings and enables exactly the rules it
 * names, while a preset switches every rule off. The threshold's text form and the empty model
 * status are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/profile_apply.hpp"
#include "support/documents_api.hpp"
#include "support/files_holding.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

// An empty id and the rule type term; the two trailing flags are the same for every rule made
// here.
detection::UserRule term_rule(std::string term, std::string kind, std::optional<std::string> type,
                              std::optional<std::string> label = std::nullopt) {
  return {"", std::move(term), std::move(kind), "term", std::move(type), std::move(label), false, true};
}

class RulesProfilesApi : public DocumentsApi {
 protected:
  rules::RuleStore& rules_ = services_.services().rules();
  profiles::ProfileStore& profiles_ = services_.services().profiles();

  Json settings() { return body_of(get("/api/settings"), 200); }
  // Reads the enabled flag of each rule in the order the API lists them, which is the order they
  // were added.
  std::vector<bool> enabled_flags() {
    std::vector<bool> flags;
    const Json listed = body_of(get("/api/rules"), 200);
    for (const Json& rule : listed["rules"]) flags.push_back(rule["enabled"]);
    return flags;
  }
};

// A rule's term is often a client's name: it never stands in the clear in
// the data folder, and a term stored in the clear before is sealed when the
// rules are next read.
TEST_F(RulesProfilesApi, RuleTermsAreStoredSealed) {
  const auto added = rules_.add(term_rule("Mandantin Quellwasser", "always_flag", "PERSON"));
  const auto imported = rules_.add_all({{term_rule("Kanzlei Tiefenbrunn", "never_flag", std::nullopt), true}});
  // Checkpointing first moves everything written into the database file, so the search covers the
  // state as it now stands.
  services_.services().database().session().connection().checkpoint_and_truncate_log();
  EXPECT_EQ(files_holding(services_.data_dir(), "Quellwasser"), std::vector<std::string>{});
  EXPECT_EQ(files_holding(services_.data_dir(), "Tiefenbrunn"), std::vector<std::string>{});

  // A rule kept in the clear by an earlier version.
  {
    auto session = services_.services().database().session();
    // Written with a raw SQL insert, the way an older version stored it: the term in the clear
    // column.
    session.connection().execute_fixed(
        "INSERT INTO rules (id, term, kind, pii_type, case_sensitive, whole_word, rule_type, label, enabled,"
        " created_at) VALUES ('old-rule', 'Altmandant Sonnenberg', 'always_flag', 'PERSON', 0, 1, 'term', NULL, 1,"
        " '2026-01-01T00:00:00Z')");
  }
  // Listing reads every rule, so the clear term is sealed here; the answer still shows all three
  // terms in the clear, in the order they were stored.
  const Json listed = body_of(get("/api/rules"), 200)["rules"];
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["term"], "Mandantin Quellwasser");
  EXPECT_EQ(listed[1]["term"], "Kanzlei Tiefenbrunn");
  EXPECT_EQ(listed[2]["term"], "Altmandant Sonnenberg");
  EXPECT_EQ(rules_.get(added.rule.id)->rule.term, "Mandantin Quellwasser");
  EXPECT_EQ(rules_.get(imported[0].rule.id)->rule.term, "Kanzlei Tiefenbrunn");
  EXPECT_EQ(rules_.get("old-rule")->rule.term, "Altmandant Sonnenberg");

  // VACUUM rewrites the database file, so pages that held the clear term before it was sealed do
  // not linger; the checkpoint then empties the write-ahead log.
  services_.services().database().session().connection().execute_fixed("VACUUM");
  services_.services().database().session().connection().checkpoint_and_truncate_log();
  EXPECT_EQ(files_holding(services_.data_dir(), "Sonnenberg"), std::vector<std::string>{});
  // The sealed term still finds its rule's matches.
  const auto enabled = rules_.enabled_rules();
  ASSERT_EQ(enabled.size(), 3u);
  EXPECT_EQ(enabled[2].term, "Altmandant Sonnenberg");
}

TEST_F(RulesProfilesApi, RulesAreListedSwitchedAndDeleted) {
  // With no rules the answer is an object holding an empty list.
  EXPECT_EQ(body_of(get("/api/rules"), 200), (Json{{"rules", Json::array()}}));
  const auto firm = rules_.add(term_rule("Muster & Partner", "never_flag", std::nullopt));
  const auto client = rules_.add(term_rule("Mandant Falke", "always_flag", std::nullopt, "MANDANT"));

  const Json listed = body_of(get("/api/rules"), 200)["rules"];
  ASSERT_EQ(listed.size(), 2u);
  // The full shape of a listed rule: the defaults from term_rule, and no hits yet.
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
  // The enabled flag must be a JSON boolean; the string no is refused.
  EXPECT_EQ(patch("/api/rules/" + firm.rule.id, {{"enabled", "no"}})->status, 400);
  EXPECT_EQ(patch("/api/rules/no-such-rule", {{"enabled", true}})->status, 404);

  EXPECT_EQ(body_of(del("/api/rules/" + client.rule.id), 200), (Json{{"id", client.rule.id}, {"deleted", true}}));
  // A second delete of the same id finds nothing.
  EXPECT_EQ(del("/api/rules/" + client.rule.id)->status, 404);
  EXPECT_EQ(body_of(get("/api/rules"), 200)["rules"].size(), 1u);
}

TEST_F(RulesProfilesApi, EnabledRulesTakePartInARunAndCountTheirHits) {
  const auto flag = rules_.add(term_rule("Projekt Falke", "always_flag", std::nullopt, "PROJEKT"));
  // Added switched off, so it must produce no detection even though its term is in the text.
  const auto off = rules_.add(term_rule("Lindenallee", "always_flag", "ADDRESS"), false);
  // The flagged term appears twice in the text.
  const std::string id = paste("Projekt Falke, Lindenallee 14, und wieder Projekt Falke.")["id"];
  httplib::Client client = server_.client();
  // The detect run answers as an event stream; its last event must be complete before the
  // detections are read.
  const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
  ASSERT_EQ(answer.events.back().event, "complete") << answer.body;

  int flagged = 0;
  for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200)) {
    if (d["text"] == "Projekt Falke") {
      ++flagged;
      EXPECT_EQ(d["source"], "rule");
      EXPECT_EQ(d["rule_id"], flag.rule.id);
      // A rule with a label and no PII type yields OTHER, with the label carried in the
      // detection's metadata.
      EXPECT_EQ(d["pii_type"], "OTHER");
      EXPECT_EQ(Json::parse(d["metadata_json"].get<std::string>())["custom_label"], "PROJEKT");
    }
    EXPECT_NE(d["rule_id"], off.rule.id);
  }
  EXPECT_EQ(flagged, 2);
  const Json doc = body_of(get("/api/documents/" + id), 200);
  // With one enabled rule, the rule signature recorded on the document is that rule's id.
  EXPECT_EQ(doc["detection_inputs"]["ruleSig"], flag.rule.id);
  const auto counted = rules_.get(flag.rule.id);
  // One hit per match, so two, and a last hit time is set.
  EXPECT_EQ(counted->hit_count, 2);
  EXPECT_TRUE(counted->last_hit_at.has_value());
  EXPECT_EQ(rules_.get(off.rule.id)->hit_count, 0);
}

TEST_F(RulesProfilesApi, ApplyingAProfileSetsTheSettingsAndExactlyItsRules) {
  const auto a = rules_.add(term_rule("Alpha", "never_flag", std::nullopt));
  const auto b = rules_.add(term_rule("Beta", "never_flag", std::nullopt));
  // The Setup fields in order are the PII types, threshold, detection language, detection depth
  // and whether public authorities count as PII, as the listing below shows.
  profiles::Setup setup{{"PERSON", "EMAIL"}, 0.55, "de", "fast", true};
  // The profile names one real rule and one id that does not exist.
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

  // Applying reports the rule ids it could not find and still applies the rest.
  EXPECT_EQ(body_of(post("/api/profiles/" + profile->id + "/apply", Json::object()), 200),
            (Json{{"missing_rule_ids", {"deleted-rule"}}}));
  const Json s = settings();
  EXPECT_EQ(s["default_pii_types"], (Json{"PERSON", "EMAIL"}));
  // The threshold comes back from the settings as text.
  EXPECT_EQ(s["default_threshold"], "0.55");
  EXPECT_EQ(s["detection_language"], "de");
  EXPECT_EQ(s["detection_depth"], "fast");
  EXPECT_EQ(s["public_authorities_are_pii"], true);
  // Only the rule the profile names is on; the other is switched off although it was enabled
  // before.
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
  // Each bad value replaces one key of a valid preset at a time; the checks after the loop show
  // none of the refused requests changed settings or rules.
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

  // The count is of rules switched off by this call, so the rule already off is not counted, and a
  // second apply reports zero.
  EXPECT_EQ(body_of(post("/api/profiles/apply-preset", preset), 200), (Json{{"rules_disabled", 2}}));
  EXPECT_EQ(enabled_flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(settings()["default_pii_types"], (Json{"PERSON", "ADDRESS", "DATE"}));
  EXPECT_EQ(settings()["default_threshold"], "0.5");
  EXPECT_EQ(body_of(post("/api/profiles/apply-preset", preset), 200), (Json{{"rules_disabled", 0}}));
}

TEST(ThresholdText, PlainDecimalsTheSettingsAccept) {
  // In these cases the text is the shortest decimal that reads back to the same double, with no
  // exponent: 1.0 gives 1, and 1e-7 gives seven decimal places.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.5, "0.5"}, {0.55, "0.55"}, {1.0, "1"}, {0.0, "0"}, {0.30000000000000004, "0.30000000000000004"}, {1e-7, "0.0000001"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(profiles::threshold_text(value), text);
    // Each text must also pass the settings check for the threshold.
    EXPECT_TRUE(settings::check_setting("default_threshold", text)) << text;
  }
}

}  // namespace
}  // namespace veskor::backend::testing

namespace veskor::backend::testing {
namespace {

using RulesCreateApi = RulesProfilesApi;

// Every limit of a new rule and the code it is refused with.
TEST_F(RulesCreateApi, NewRulesAreCheckedAgainstEveryLimit) {
  // Surrounding spaces are trimmed from the term, and rule_type defaults to term.
  const Json stored = body_of(post("/api/rules", {{"term", "  Nordwind GmbH "}, {"kind", "never_flag"}, {"pii_type", nullptr}}), 201);
  EXPECT_EQ(stored["term"], "Nordwind GmbH");
  EXPECT_EQ(stored["rule_type"], "term");

  // A valid body for an always_flag PERSON rule; each case merges its changes over it.
  const auto request = [](Json changes) {
    Json body = {{"term", "Falke"}, {"kind", "always_flag"}, {"pii_type", "PERSON"}, {"case_sensitive", false},
                 {"whole_word", true}, {"rule_type", "term"}, {"label", nullptr}};
    body.update(changes);
    return body;
  };
  // The cases run in order against one store: a 200-character term is stored while 201 is refused,
  // a regex may run to 500 characters and may be one character long although a term needs two, the
  // lower-cased form of the never_flag term stored above clashes with it as an always_flag rule,
  // and lower-case falke is a duplicate only because Falke is stored one case before it.
  const struct {
    Json changes;
    int status;
    std::string code;
    std::string reason;
  } cases[] = {
      {{{"term", "a"}}, 422, "INVALID_RULE", "term_too_short"},
      {{{"term", " \t "}}, 422, "INVALID_RULE", "empty_term"},
      {{{"term", std::string(201, 'x')}}, 422, "INVALID_RULE", "term_too_long"},
      {{{"term", std::string(200, 'x')}}, 201, "", ""},
      {{{"rule_type", "regex"}, {"term", std::string(501, 'x')}}, 422, "INVALID_RULE", "pattern_too_long"},
      {{{"rule_type", "regex"}, {"term", "x?"}}, 422, "INVALID_RULE", "pattern_matches_empty"},
      {{{"rule_type", "regex"}, {"term", "(?<=a)b"}}, 422, "INVALID_RULE", "bad_pattern"},
      {{{"rule_type", "regex"}, {"term", R"(AZ\C)"}}, 422, "INVALID_RULE", "bad_pattern"},
      {{{"rule_type", "regex"}, {"term", R"(([A-Z]{2}\d+)"}}, 422, "INVALID_RULE", "bad_pattern"},
      {{{"rule_type", "regex"}, {"term", "b"}}, 201, "", ""},  // one character is enough for a pattern
      {{{"rule_type", "glob"}}, 422, "INVALID_RULE", "bad_rule_type"},
      {{{"kind", "maybe"}}, 422, "INVALID_RULE", "bad_kind"},
      {{{"pii_type", "NOPE"}}, 422, "INVALID_RULE", "bad_pii_type"},
      {{{"pii_type", nullptr}}, 422, "INVALID_RULE", "pii_type_required"},
      {{{"pii_type", nullptr}, {"label", "X"}}, 422, "INVALID_RULE", "bad_label"},
      {{{"pii_type", nullptr}, {"label", std::string(25, 'A')}}, 422, "INVALID_RULE", "bad_label"},
      {{{"pii_type", nullptr}, {"label", "Akte2"}}, 422, "INVALID_RULE", "bad_label"},
      {{{"term", 5}}, 422, "INVALID_RULE", "bad_request"},
      {{{"term", "nordwind gmbh"}, {"pii_type", "ORGANIZATION"}}, 409, "RULE_CONFLICT", "kind_conflict"},
      {{{"term", "Falke"}}, 201, "", ""},
      {{{"term", "falke"}}, 409, "RULE_CONFLICT", "duplicate"},
  };
  // Only refused cases are checked further; stored ones just need the 201.
  for (const auto& c : cases) {
    const Json answer = body_of(post("/api/rules", request(c.changes)), c.status);
    if (c.status != 201) {
      EXPECT_EQ(answer["error_code"], c.code) << c.changes.dump();
      EXPECT_EQ(answer["context"]["reason_key"], c.reason) << c.changes.dump();
      // Only a faulty pattern says what is wrong with it.
      EXPECT_EQ(answer["context"].contains("pattern_problem"), c.reason == "bad_pattern") << c.changes.dump();
    }
  }
  // A custom type name is stored with its umlauts spelt out, in capitals.
  const Json custom = body_of(post("/api/rules", request({{"term", "Akte Süd"}, {"pii_type", nullptr}, {"label", "Geschäfts_Zeichen"}})), 201);
  // The label's umlaut is spelt out as AE and the whole label is upper-cased.
  EXPECT_EQ(custom["label"], "GESCHAEFTS_ZEICHEN");
  EXPECT_EQ(custom["pii_type"], nullptr);
}

TEST_F(RulesCreateApi, TheListHoldsAtMostFiveHundredRules) {
  // Starts from however many rules already exist, so the store holds exactly 500 before the
  // request.
  for (std::size_t i = rules_.list().size(); i < 500; ++i) {
    rules_.add(term_rule("Begriff " + std::to_string(i), "never_flag", std::nullopt));
  }
  // The 501st rule is refused with a conflict and the count stays at 500.
  const Json refused = body_of(post("/api/rules", {{"term", "Noch einer"}, {"kind", "never_flag"}}), 409);
  EXPECT_EQ(refused["error_code"], "RULE_LIMIT_EXCEEDED");
  EXPECT_EQ(rules_.list().size(), 500u);
}

// A rule added through the API takes part in the next run; a document
// analysed before keeps its detections.
TEST_F(RulesCreateApi, ANewRuleAppliesOnTheNextRunOnly) {
  httplib::Client client = server_.client();
  const auto detect = [&](const std::string& id) {
    const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
    ASSERT_EQ(answer.events.back().event, "complete") << answer.body;
  };
  const auto flagged = [&](const std::string& id) {
    int count = 0;
    for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200)) count += d["text"] == "Mandantin Falkenrath";
    return count;
  };
  const std::string earlier = paste("Termin mit Mandantin Falkenrath am Montag.")["id"];
  // Detected before the rule exists, so nothing is flagged.
  detect(earlier);
  ASSERT_EQ(flagged(earlier), 0);

  body_of(post("/api/rules", {{"term", "Mandantin Falkenrath"}, {"kind", "always_flag"}, {"pii_type", "PERSON"}}), 201);
  const std::string later = paste("Brief an Mandantin Falkenrath.")["id"];
  detect(later);
  EXPECT_EQ(flagged(later), 1);
  // The earlier document is not detected again, so it keeps its result without the new rule's
  // match.
  EXPECT_EQ(flagged(earlier), 0);
}

}  // namespace
}  // namespace veskor::backend::testing

namespace veskor::backend::testing {
namespace {

using ModelsApi = RulesProfilesApi;

// The detection reads no model files, so no model is listed: the start-up
// never offers a download of something that does not exist.
TEST_F(ModelsApi, StatusListsNoModelTheDetectionDoesNotUse) {
  EXPECT_EQ(body_of(get("/api/models/status"), 200), (Json{{"models", Json::object()}, {"total_download_mb", 0}}));
}

}  // namespace
}  // namespace veskor::backend::testing

namespace veskor::backend::testing {
namespace {

using ProfilesCrudApi = RulesProfilesApi;

TEST_F(ProfilesCrudApi, ProfilesAreSavedRenamedUpdatedAndDeleted) {
  // The name is sent with spaces around it; the stored profile has them trimmed and otherwise
  // echoes the body with a new id.
  const Json body = {{"name", " Kanzlei "},
                     {"pii_types", {"PERSON", "EMAIL"}},
                     {"threshold", 0.3},
                     {"detection_language", "de"},
                     {"detection_depth", "fast"},
                     {"public_authorities_are_pii", false},
                     {"rule_ids", {"r1", "r2"}}};
  const Json made = body_of(post("/api/profiles", body), 201);
  const std::string id = made["id"];
  Json expected = body;
  expected["name"] = "Kanzlei";
  expected["id"] = id;
  EXPECT_EQ(made, expected);
  EXPECT_EQ(body_of(get("/api/profiles"), 200)["profiles"], Json::array({expected}));

  Json other = body;
  other["name"] = "Praxis";
  // A second profile whose name a rename below tries to take.
  const std::string other_id = body_of(post("/api/profiles", other), 201)["id"];

  // Returns the first body with the given changes merged over it.
  const auto with = [&](Json changes) {
    Json changed = body;
    changed.update(changes);
    return changed;
  };
  // Refused bodies and names change nothing.
  const struct {
    std::string method;
    std::string path;
    Json body;
    int status;
    std::string code;
  } refused[] = {
      {"POST", "/api/profiles", body, 409, "PROFILE_NAME_TAKEN"},
      {"POST", "/api/profiles", with({{"name", "   "}}), 400, "INVALID_PROFILE"},
      {"POST", "/api/profiles", with({{"name", std::string(81, 'n')}}), 400, "INVALID_PROFILE"},
      {"POST", "/api/profiles", with({{"name", "Neu"}, {"threshold", 2}}), 400, "INVALID_PROFILE"},
      {"POST", "/api/profiles", with({{"name", "Neu"}, {"rule_ids", {1}}}), 400, "INVALID_PROFILE"},
      {"PATCH", "/api/profiles/" + id, {{"name", "Praxis"}}, 409, "PROFILE_NAME_TAKEN"},
      {"PATCH", "/api/profiles/" + id, {{"name", 7}}, 400, "INVALID_PROFILE"},
      {"PATCH", "/api/profiles/none", {{"name", "X"}}, 404, "PROFILE_NOT_FOUND"},
  };
  // POST and PATCH cases share one loop; each answer must carry its error code, and the count
  // afterwards shows none of them stored or changed anything.
  for (const auto& r : refused) {
    const auto res = r.method == "POST" ? post(r.path, r.body) : patch(r.path, r.body);
    EXPECT_EQ(body_of(res, r.status)["error_code"], r.code) << r.method << " " << r.body.dump();
  }
  EXPECT_EQ(body_of(get("/api/profiles"), 200)["profiles"].size(), 2u);

  // A rename keeps the setup; a full body replaces it.
  Json renamed = body_of(patch("/api/profiles/" + id, {{"name", "Kanzlei Süd"}}), 200);
  // A body with only a name renames the profile and keeps its threshold and rule ids.
  EXPECT_EQ(renamed["name"], "Kanzlei Süd");
  EXPECT_EQ(renamed["threshold"], 0.3);
  EXPECT_EQ(renamed["rule_ids"], (Json{"r1", "r2"}));
  Json full = body;
  full.update({{"name", "Kanzlei Süd"}, {"threshold", 0.55}, {"rule_ids", {"r3"}}, {"pii_types", {"IBAN"}}});
  // A full body replaces every field given in it.
  const Json updated = body_of(patch("/api/profiles/" + id, full), 200);
  EXPECT_EQ(updated["threshold"], 0.55);
  EXPECT_EQ(updated["rule_ids"], (Json{"r3"}));
  EXPECT_EQ(updated["pii_types"], (Json{"IBAN"}));

  EXPECT_EQ(body_of(del("/api/profiles/" + id), 200), (Json{{"id", id}, {"deleted", true}}));
  // A deleted profile cannot be deleted again.
  EXPECT_EQ(del("/api/profiles/" + id)->status, 404);
  const Json left = body_of(get("/api/profiles"), 200)["profiles"];
  ASSERT_EQ(left.size(), 1u);
  // Only the second profile is left.
  EXPECT_EQ(left[0]["id"], other_id);
}

}  // namespace
}  // namespace veskor::backend::testing
