/*
 * Checks the settings layer at three levels. check_setting judges a single key and value.
 * build_record merges stored values and machine facts into the full record of 19 keys in a fixed
 * order. The HTTP API applies one key per PUT and answers with the whole record. Machine facts
 * (memory, detected profile, GPU, crash-reporting offer) are read-only and come from
 * profile_for_memory, memory_gb and crash_reporting_offered. The API fixture starts a server over
 * test services with a fixed token and launch id, and it checks persistence by opening a second
 * Services over the same data directory.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/auth.hpp"
#include "settings/machine_facts.hpp"
#include "settings/settings_record.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::settings {
namespace {

using Json = nlohmann::json;
using Outcome = SettingCheck::Outcome;

// The 22 detection types. A fresh record sets default_pii_types to all of them in this order, and
// each one is a valid list element.
const std::vector<std::string> kAllTypes = {
    "PERSON",         "EMAIL",         "PHONE",        "IBAN",        "BANK_ACCOUNT",
    "CREDIT_CARD",    "TAX_ID",        "SSN",          "ID_CARD",     "IP_ADDRESS",
    "DATE",           "ADDRESS",       "ORGANIZATION", "LOCATION",    "URL",
    "CASE_NUMBER",    "LICENSE_PLATE", "VAT_ID",       "COMPANY_REG", "VIN",
    "MONETARY_VALUE", "OTHER"};

// A value's JSON type counts as well as its text. Most flags are the strings "true" and "false",
// but public_authorities_are_pii is a real boolean, and default_threshold must be a string.
TEST(SettingsValidation, ValuesByTypeAndRange) {
  struct Case {
    std::string key;
    Json value;
    Outcome expected;
  };
  // default_threshold takes a plain decimal from 0 to 1, and a leading dot or a long fraction is
  // fine. A sign (even "-0"), an exponent, a blank, a second dot or "nan" is refused. tour_return
  // allows up to 256 characters and onboarding_tour_version up to 32, and both may be null.
  // Machine facts answer ReadOnly, and unknown or empty keys answer UnknownKey.
  const std::vector<Case> cases = {
      {"ui_language", "de", Outcome::Accepted},
      {"ui_language", "en", Outcome::Accepted},
      {"ui_language", "fr", Outcome::InvalidValue},
      {"ui_language", "DE", Outcome::InvalidValue},
      {"ui_language", nullptr, Outcome::InvalidValue},
      {"ui_theme", "dark", Outcome::Accepted},
      {"ui_theme", "light", Outcome::Accepted},
      {"ui_theme", "system", Outcome::Accepted},
      {"ui_theme", "blue", Outcome::InvalidValue},
      {"ui_theme", nullptr, Outcome::InvalidValue},
      {"tour_return", nullptr, Outcome::Accepted},
      {"tour_return", R"({"documentId":null,"tab":"settings"})", Outcome::Accepted},
      {"tour_return", std::string(257, 'x'), Outcome::InvalidValue},
      {"tour_return", 3, Outcome::InvalidValue},
      {"detection_language", "both", Outcome::Accepted},
      {"detection_language", "all", Outcome::InvalidValue},
      {"default_threshold", "0.55", Outcome::Accepted},
      {"default_threshold", "0", Outcome::Accepted},
      {"default_threshold", "1", Outcome::Accepted},
      {"default_threshold", "1.0", Outcome::Accepted},
      {"default_threshold", ".5", Outcome::Accepted},
      {"default_threshold", "0.30000000000000004", Outcome::Accepted},
      {"default_threshold", 0.5, Outcome::InvalidValue},
      {"default_threshold", "1.05", Outcome::InvalidValue},
      {"default_threshold", "-0.1", Outcome::InvalidValue},
      {"default_threshold", "-0", Outcome::InvalidValue},
      {"default_threshold", "5e-1", Outcome::InvalidValue},
      {"default_threshold", " 0.5", Outcome::InvalidValue},
      {"default_threshold", "0.5.1", Outcome::InvalidValue},
      {"default_threshold", ".", Outcome::InvalidValue},
      {"default_threshold", "", Outcome::InvalidValue},
      {"default_threshold", "nan", Outcome::InvalidValue},
      {"default_pii_types", Json::array(), Outcome::Accepted},
      {"default_pii_types", {"PERSON", "EMAIL"}, Outcome::Accepted},
      {"default_pii_types", kAllTypes, Outcome::Accepted},
      {"default_pii_types", {"PERSON", "PERSON"}, Outcome::InvalidValue},
      {"default_pii_types", {"person"}, Outcome::InvalidValue},
      {"default_pii_types", {"PERSON", 1}, Outcome::InvalidValue},
      {"default_pii_types", "PERSON", Outcome::InvalidValue},
      {"compute_profile_override", "", Outcome::Accepted},
      {"compute_profile_override", "ultra", Outcome::Accepted},
      {"compute_profile_override", "auto", Outcome::InvalidValue},
      {"onboarding_completed", "true", Outcome::Accepted},
      {"onboarding_completed", true, Outcome::InvalidValue},
      {"onboarding_completed", "yes", Outcome::InvalidValue},
      {"onboarding_tour_version", "2", Outcome::Accepted},
      {"onboarding_tour_version", nullptr, Outcome::Accepted},
      {"onboarding_tour_version", std::string(32, 'v'), Outcome::Accepted},
      {"onboarding_tour_version", std::string(33, 'v'), Outcome::InvalidValue},
      {"onboarding_tour_version", 2, Outcome::InvalidValue},
      {"key_backup_done", "false", Outcome::Accepted},
      {"key_backup_done", false, Outcome::InvalidValue},
      {"detection_depth", "fast", Outcome::Accepted},
      {"detection_depth", "deep", Outcome::InvalidValue},
      {"public_authorities_are_pii", true, Outcome::Accepted},
      {"public_authorities_are_pii", "true", Outcome::InvalidValue},
      {"crash_reporting_enabled", "true", Outcome::Accepted},
      {"crash_reporting_enabled", true, Outcome::InvalidValue},
      {"crash_hint_shown", "true", Outcome::Accepted},
      {"crash_hint_shown", 1, Outcome::InvalidValue},
      {"ui_language_stored", true, Outcome::ReadOnly},
      {"system_ram_gb", 64, Outcome::ReadOnly},
      {"detected_profile", "ultra", Outcome::ReadOnly},
      {"gpu_available", true, Outcome::ReadOnly},
      {"crash_reporting_available", true, Outcome::ReadOnly},
      {"theme", "dark", Outcome::UnknownKey},
      {"", "x", Outcome::UnknownKey},
  };
  for (const auto& c : cases) {
    const SettingCheck check = check_setting(c.key, c.value);
    EXPECT_EQ(check.outcome, c.expected) << c.key << " = " << c.value.dump();
    // A detail text is present exactly when the value is refused, whatever the reason.
    EXPECT_EQ(check.detail.empty(), c.expected == Outcome::Accepted) << c.key;
  }
}

TEST(SettingsRecord, NineteenKeysWithDefaultsStoredValuesAndFacts) {
  // In record order these are system_ram_gb, detected_profile, gpu_available and
  // crash_reporting_available.
  MachineFacts facts{31.4, "performance", false, true};
  // With no stored values, every settable key takes its default.
  const auto fresh = build_record({}, facts);
  std::vector<std::string> keys;
  for (const auto& [key, _] : fresh.items()) keys.push_back(key);
  // Items come out in a fixed order: the settable keys, then the four facts, and ui_theme and
  // tour_return last.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "ui_language", "ui_language_stored", "detection_language",
                      "default_threshold", "default_pii_types", "compute_profile_override",
                      "onboarding_completed", "onboarding_tour_version", "key_backup_done",
                      "detection_depth", "public_authorities_are_pii", "crash_reporting_enabled",
                      "crash_hint_shown", "system_ram_gb", "detected_profile", "gpu_available",
                      "crash_reporting_available", "ui_theme", "tour_return"}));
  EXPECT_EQ(fresh["ui_language"], "en");
  EXPECT_EQ(fresh["ui_theme"], "system");
  EXPECT_TRUE(fresh["tour_return"].is_null());
  // ui_language_stored is derived: false here because no language was stored, and true below once
  // one is.
  EXPECT_EQ(fresh["ui_language_stored"], false);
  EXPECT_EQ(fresh["default_threshold"], "0.5");
  EXPECT_EQ(fresh["default_pii_types"].get<std::vector<std::string>>(), kAllTypes);
  EXPECT_TRUE(fresh["onboarding_tour_version"].is_null());
  EXPECT_EQ(fresh["public_authorities_are_pii"], false);
  EXPECT_EQ(fresh["crash_reporting_enabled"], "false");
  EXPECT_EQ(fresh["system_ram_gb"], 31.4);
  EXPECT_EQ(fresh["detected_profile"], "performance");
  EXPECT_EQ(fresh["gpu_available"], false);
  EXPECT_EQ(fresh["crash_reporting_available"], true);

  // Stored values are checked again on read. Damaged ones fall back to their default, unknown keys
  // are dropped, and a valid empty list is kept instead of being replaced by all types.
  StoredSettings stored = {{"ui_language", "de"},
                           {"default_threshold", "not a number"},  // damaged: the default shows
                           {"default_pii_types", Json::array()},
                           {"ui_theme", "blue"},  // damaged: the default shows
                           {"unknown_key", 1}};
  const auto record = build_record(stored, facts);
  EXPECT_EQ(record["ui_theme"], "system");
  EXPECT_EQ(record["ui_language"], "de");
  EXPECT_EQ(record["ui_language_stored"], true);
  EXPECT_EQ(record["default_threshold"], "0.5");
  EXPECT_EQ(record["default_pii_types"], nlohmann::ordered_json::array());
  EXPECT_EQ(record.size(), 19u);
}

TEST(MachineFacts, ProfileAndCrashReportingOffer) {
  // Samples fall on both sides of each step: up to 15.4 gives light, from 15.6 standard, from 31.5
  // performance, and from 47.6 ultra.
  const std::vector<std::pair<double, std::string>> profiles = {
      {0, "light"},          {7.7, "light"},     {15.4, "light"},
      {15.6, "standard"},    {31.3, "standard"}, {31.5, "performance"},
      {47.0, "performance"}, {47.6, "ultra"},    {128, "ultra"}};
  for (const auto& [ram, profile] : profiles) EXPECT_EQ(profile_for_memory(ram), profile) << ram;
  EXPECT_EQ(memory_gb(16ull * 1024 * 1024 * 1024), 16.0);
  // 8,000,000,000 bytes is about 7.45 GiB and comes out as 7.5, so the result is rounded.
  EXPECT_EQ(memory_gb(8'000'000'000ull), 7.5);

  // Only the exact text "0" withdraws the offer; unset, empty, "00", " 0" and "false" all keep it.
  const std::vector<std::pair<const char*, bool>> offers = {
      {nullptr, true}, {"1", true},     {"", true},  {"00", true},
      {" 0", true},    {"false", true}, {"0", false}};
  for (const auto& [value, offered] : offers) {
    EXPECT_EQ(crash_reporting_offered(value), offered) << (value ? value : "<unset>");
  }
}

constexpr const char* kToken = "settings-token";
constexpr const char* kLaunch = "settings-launch";

// services_ is declared before server_ so that it is built first, because the server's initializer
// calls config() and services(), which read it.
class SettingsApi : public ::testing::Test {
 protected:
  ServerConfig config() const { return services_.server_config(kToken, kLaunch); }
  httplib::Result put(const std::string& body) {
    // Every request carries both the token header and the launch id header.
    return server_.client().Put("/api/settings", auth_, body, "application/json");
  }
  Json get_record() {
    auto res = server_.client().Get("/api/settings", auth_);
    EXPECT_TRUE(res && res->status == 200);
    return Json::parse(res->body);
  }

  testing::TestServices services_;
  testing::RunningServer server_{config(), services_.services()};
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

TEST_F(SettingsApi, PutStoresOneKeyAndAnswersTheWholeRecord) {
  // The body holds one key, and the answer is the whole record, not only the changed key.
  auto res = put(R"({"ui_language":"de"})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const Json answer = Json::parse(res->body);
  EXPECT_EQ(answer.size(), 19u);
  EXPECT_EQ(answer["ui_language"], "de");
  EXPECT_EQ(answer["ui_language_stored"], true);

  ASSERT_EQ(put(R"({"default_threshold":"0.55"})")->status, 200);
  ASSERT_EQ(put(R"({"default_pii_types":["EMAIL","PERSON"]})")->status, 200);
  ASSERT_EQ(put(R"({"public_authorities_are_pii":true})")->status, 200);
  ASSERT_EQ(put(R"({"onboarding_tour_version":"2"})")->status, 200);
  // null clears onboarding_tour_version back to its null default, as the reopened record shows.
  ASSERT_EQ(put(R"({"onboarding_tour_version":null})")->status, 200);

  // Persisted: services opened anew over the same data directory read the same record.
  Services second(ServiceOptions{services_.data_dir(), std::make_unique<testing::MemoryKeyStore>(),
                                 testing::test_machine_facts()});
  // The record is read through a second Services over the same data directory, which shows the
  // values were written there, not only held by the running server.
  const auto reopened = second.settings().record();
  EXPECT_EQ(reopened["ui_language"], "de");
  EXPECT_EQ(reopened["default_threshold"], "0.55");
  EXPECT_EQ(reopened["default_pii_types"], (nlohmann::ordered_json{"EMAIL", "PERSON"}));
  EXPECT_EQ(reopened["public_authorities_are_pii"], true);
  EXPECT_TRUE(reopened["onboarding_tour_version"].is_null());
  // The ordered record is dumped and parsed again, so it compares with the GET answer as plain
  // JSON.
  EXPECT_EQ(get_record(), Json::parse(reopened.dump()));
}

TEST_F(SettingsApi, RefusedChangesLeaveTheRecordAsItWas) {
  const Json before = get_record();
  struct Case {
    std::string body;
    int status;
    std::string code;
  };
  // Refusals by cause: a bad value, a read-only or unknown key, more than one key, or no key gives
  // INVALID_SETTING. A non-object, non-JSON, empty or invalid UTF-8 body gives
  // INVALID_REQUEST_BODY.
  const std::vector<Case> cases = {
      {R"({"ui_language":"fr"})", 400, "INVALID_SETTING"},
      {R"({"default_threshold":0.5})", 400, "INVALID_SETTING"},
      {R"({"system_ram_gb":64})", 400, "INVALID_SETTING"},
      {R"({"no_such_key":1})", 400, "INVALID_SETTING"},
      {R"({"ui_language":"de","detection_language":"en"})", 400, "INVALID_SETTING"},
      {R"({})", 400, "INVALID_SETTING"},
      {R"(["ui_language","de"])", 400, "INVALID_REQUEST_BODY"},
      {R"(ui_language=de)", 400, "INVALID_REQUEST_BODY"},
      {"", 400, "INVALID_REQUEST_BODY"},
      {"{\"ui_language\":\"\xff\"}", 400, "INVALID_REQUEST_BODY"},
  };
  for (const auto& c : cases) {
    auto res = put(c.body);
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(res->status, c.status) << c.body;
    const Json error = Json::parse(res->body);
    EXPECT_EQ(error["error_code"], c.code) << c.body;
    EXPECT_FALSE(error["detail"].get<std::string>().empty()) << c.body;
  }
  // Nothing was applied, not even the valid ui_language in the two-key body.
  EXPECT_EQ(get_record(), before);
}

}  // namespace
}  // namespace veskor::backend::settings
