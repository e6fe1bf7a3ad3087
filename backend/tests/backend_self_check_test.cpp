/*
 * Tests the start-up self check, which calls each engine slot's loader and writes a JSON verdict
 * for the host. A slot is a name with a loader, and a loader that throws anything marks its entry
 * as error. The check passes only when there is at least one slot and every loader returns.
 * host_accepts repeats the host's strict reading of that verdict. The last test runs the built
 * program and expects exactly one accepted line on stdout.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "engine_check/engines.hpp"
#include "engine_check/pattern_set.hpp"
#include "engine_check/self_check.hpp"
#include "support/child_process.hpp"

namespace veskor::backend::engine_check {
namespace {

// The host's judgement of a verdict: an object with exactly "status" "ok" and
// "engines", four entries of exactly {"engine","status":"ok"} naming each of
// the expected engines once.
bool host_accepts(const nlohmann::json& verdict) {
  // Exactly two keys are allowed, so any extra field in the verdict is refused.
  if (!verdict.is_object() || verdict.size() != 2) return false;
  if (!verdict.contains("status") || verdict["status"] != "ok") return false;
  if (!verdict.contains("engines") || !verdict["engines"].is_array()) return false;
  const auto& engines = verdict["engines"];
  if (engines.size() != 4) return false;
  const std::set<std::string> expected = {"ner", "ner-r", "slm", "ocr"};
  std::set<std::string> seen;
  for (const auto& entry : engines) {
    if (!entry.is_object() || entry.size() != 2) return false;
    if (!entry.contains("engine") || !entry["engine"].is_string()) return false;
    if (!entry.contains("status") || entry["status"] != "ok") return false;
    const std::string name = entry["engine"];
    // An unknown engine name or a name that appears twice is refused; with four entries, this
    // already forces seen to equal expected.
    if (!expected.contains(name) || !seen.insert(name).second) return false;
  }
  return seen == expected;
}

TEST(SelfCheck, BuiltinEnginesPassTheHostsJudgement) {
  const SelfCheckResult result = run_self_check(builtin_engines());
  EXPECT_TRUE(result.passed);
  // The verdict is dumped and parsed again, so it is judged in its text form, the way the host
  // reads it.
  EXPECT_TRUE(host_accepts(nlohmann::json::parse(result.verdict.dump())));
}

TEST(SelfCheck, AnEngineThatFailsToLoadFailsTheVerdict) {
  // Two loaders throw. One throws a std::runtime_error whose message must appear in the verdict;
  // the other throws a bare int, which must still count as an error.
  const std::vector<EngineSlot> engines = {
      {"ner", [] {}},
      {"ner-r", [] { throw std::runtime_error("pattern for IBAN does not compile"); }},
      {"slm", [] {}},
      {"ocr", [] { throw 42; }},
  };
  const SelfCheckResult result = run_self_check(engines);
  EXPECT_FALSE(result.passed);
  const auto verdict = nlohmann::json::parse(result.verdict.dump());
  EXPECT_FALSE(host_accepts(verdict));
  EXPECT_EQ(verdict["status"], "error");
  // Entries keep the slot order, so index 1 is ner-r and index 3 is ocr.
  ASSERT_EQ(verdict["engines"].size(), 4u);
  EXPECT_EQ(verdict["engines"][0]["status"], "ok");
  EXPECT_EQ(verdict["engines"][1]["status"], "error");
  EXPECT_EQ(verdict["engines"][1]["error"], "pattern for IBAN does not compile");
  EXPECT_EQ(verdict["engines"][3]["status"], "error");
}

// An empty engine list must not pass, even though no engine failed.
TEST(SelfCheck, NoEnginesIsNotAPass) { EXPECT_FALSE(run_self_check({}).passed); }

TEST(PatternSet, ABrokenRuleIsNamed) {
  const std::vector<PatternRule> rules = {{"EMAIL", "[a-z]+@"}, {"PHONE", "([0-9]"}};
  try {
    compile_pattern_set(rules);
    FAIL() << "the broken rule compiled";
  } catch (const std::runtime_error& e) {
    // The error message names the rule's type, so the broken pattern can be found.
    EXPECT_NE(std::string(e.what()).find("PHONE"), std::string::npos) << e.what();
  }
}

TEST(PatternSet, BuiltinRulesFindTheirType) {
  const auto compiled = compile_pattern_set(builtin_pattern_rules());
  // Uses the first compiled pattern of the given type; a type with no rule is reported as a test
  // failure, not just as false.
  auto finds = [&](const std::string& type, const std::string& text) {
    for (const auto& pattern : compiled) {
      if (pattern.pii_type == type) return std::regex_search(text, pattern.regex);
    }
    ADD_FAILURE() << "no rule for " << type;
    return false;
  };
  // The negative cases set the rules' bounds: three dotted numbers or an octet above 255 is no IP
  // address, and a short number after a word is no phone number.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"EMAIL", "Mail an anna.meier@example.org bitte", true},
      {"EMAIL", "kein at-zeichen hier", false},
      {"URL", "siehe https://example.org/pfad?x=1", true},
      {"IP_ADDRESS", "Server 192.168.10.254 antwortet", true},
      {"IP_ADDRESS", "Version 1.2.3 ist alt", false},
      {"IP_ADDRESS", "256.1.1.1", false},
      {"IBAN", "IBAN DE89 3704 0044 0532 0130 00 überweisen", true},
      {"IBAN", "DE89370400440532013000", true},
      {"PHONE", "Tel. +49 30 1234567", true},
      {"PHONE", "Tel. 030/1234567", true},
      {"PHONE", "Seite 12", false},
  };
  for (const auto& [type, text, expected] : cases) EXPECT_EQ(finds(type, text), expected) << text;
}

TEST(SelfCheckProgram, PrintsOneAcceptedVerdictAndExitsZero) {
  // The Hugging Face hub and transformers libraries are told to stay offline, so the check must
  // pass without network access.
  testing::ChildProcess child({VESKOR_BACKEND_EXE, "packaged-self-check"},
                              {{"HF_HUB_OFFLINE", "1"}, {"TRANSFORMERS_OFFLINE", "1"}});
  auto status = child.wait(std::chrono::seconds(30));
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  const std::string out = child.out().rest(std::chrono::seconds(5));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  // The first newline is the last character, so stdout holds exactly one line.
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "more than one line: " << out;
  EXPECT_TRUE(host_accepts(nlohmann::json::parse(out))) << out;
}

}  // namespace
}  // namespace veskor::backend::engine_check
