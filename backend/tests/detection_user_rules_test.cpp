/*
 * Checks compile_user_rule and apply_user_rules. Compiling turns a term or regex rule into a
 * CompiledRule, or into an error with a reason key, a message and, for faulty regexes, a pattern
 * problem. Applying runs the compiled rules over a text next to the pattern stage's findings.
 * always_flag rules add findings carrying their type or label. never_flag rules dismiss pattern
 * findings of the same type, and rule findings replace overlapping ones. A match budget, a
 * per-rule time limit and a per-run time limit bound the work, and offsets count UTF-16 units.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"
#include "detection/user_rules.hpp"

namespace veskor::backend::detection {
namespace {

// Sets only the four fields the tests vary; the type, label and matching flags stay at their
// defaults unless a test sets them.
UserRule rule(std::string id, std::string kind, std::string type, std::string term) {
  UserRule r;
  r.id = std::move(id);
  r.kind = std::move(kind);
  r.rule_type = std::move(type);
  r.term = std::move(term);
  return r;
}

// Compiles a rule the test expects to be valid and reports the error message through the test when
// it is not.
CompiledRule compiled(UserRule r) {
  std::optional<CompiledRule> out;
  const auto error = compile_user_rule(r, out);
  EXPECT_FALSE(error.has_value()) << (error ? error->message : "");
  return *out;
}

TEST(DetectionUserRules, FaultyPatternsSayWhatIsWrong) {
  const struct {
    std::string pattern;
    std::string problem;
  } cases[] = {
      {"([A-Z]{2}\\d+", "unbalanced"},  {"AZ)-\\d+", "unbalanced"},      {"[A-Z-\\d+", "unbalanced"},
      {"(?=AZ)\\d+", "unsupported"},    {"(?<=a)b", "unsupported"},      {"(a)\\1", "bad_escape"},
      {"AZ\\C", "unsupported"},        {"AZ-\\", "bad_escape"},        {"AZ**", "bad_repetition"},
      {"a{2,1}", "bad_repetition"},    {"x{1000}{1000}", "bad_repetition"}, {"(?P<n-1>a)", "unsupported"},
  };
  // Each faulty regex must give reason bad_pattern and the named problem: unclosed groups or
  // classes, unsupported constructs such as lookaround and odd group names, bad escapes such as
  // back-references and a trailing backslash, and repetitions that are reversed, doubled or too
  // large.
  for (const auto& c : cases) {
    std::optional<CompiledRule> out;
    const auto error = compile_user_rule(rule("p", "always_flag", "regex", c.pattern), out);
    ASSERT_TRUE(error.has_value()) << c.pattern;
    EXPECT_EQ(error->reason_key, "bad_pattern") << c.pattern;
    EXPECT_EQ(error->pattern_problem, c.problem) << c.pattern << ": " << error->message;
  }
}

TEST(DetectionUserRules, UnusableRulesAnswerTheirReason) {
  const struct {
    UserRule rule;
    std::string reason;
  } cases[] = {
      {rule("1", "always_flag", "regex", "(unclosed"), "bad_pattern"},
      {rule("2", "always_flag", "regex", "(?=lookahead)x"), "bad_pattern"},  // RE2 has no lookaround
      {rule("3", "always_flag", "regex", "   "), "bad_pattern"},
      {rule("4", "always_flag", "regex", std::string(501, 'a')), "pattern_too_long"},
      {rule("5", "always_flag", "regex", "a*"), "pattern_matches_empty"},
      {rule("6", "always_flag", "regex", "x{1000}{1000}"), "bad_pattern"},  // over the size limit
      {rule("7", "always_flag", "term", "a"), "term_too_short"},
      {rule("8", "always_flag", "term", ""), "empty_term"},
      {rule("9", "always_flag", "term", std::string(201, 'b')), "term_too_long"},
      {rule("10", "sometimes", "term", "Mandant"), "bad_kind"},
      {rule("11", "always_flag", "glob", "Mandant"), "bad_rule_type"},
  };
  // Every refused rule leaves out empty and still carries a message, so a caller always has text
  // to show for the reason.
  for (const auto& c : cases) {
    std::optional<CompiledRule> out;
    const auto error = compile_user_rule(c.rule, out);
    ASSERT_TRUE(error.has_value()) << c.rule.id;
    EXPECT_EQ(error->reason_key, c.reason) << c.rule.id;
    EXPECT_FALSE(error->message.empty());
    EXPECT_FALSE(out.has_value());
  }
  // The type is checked on its own: an otherwise valid term with an unknown pii_type fails with
  // bad_pii_type.
  UserRule bad_type = rule("12", "always_flag", "term", "Mandant");
  bad_type.pii_type = "NOT_A_TYPE";
  std::optional<CompiledRule> out;
  EXPECT_EQ(compile_user_rule(bad_type, out)->reason_key, "bad_pii_type");
}

TEST(DetectionUserRules, AlwaysFlagMarksEveryMatchWithItsTypeOrLabel) {
  UserRule project = rule("r1", "always_flag", "regex", R"(AZ-\d{4})");
  project.pii_type = "CASE_NUMBER";
  UserRule client = rule("r2", "always_flag", "term", "Nordwind");
  client.label = "MANDANT";
  const std::string text = "😀 Akte AZ-2024 und AZ-2025 für nordwind und Nordwind.";
  const auto result = apply_user_rules(text, run_pattern_stage(text), {compiled(project), compiled(client)});
  // Four findings: two case numbers from r1 and two term matches from r2, all in text order, so
  // the lower-case term comes third; no pattern-stage finding remains beside them.
  ASSERT_EQ(result.detections.size(), 4u);
  // The start of 8 in UTF-16 units is 2 for the emoji, 1 for the space, 4 for the word Akte and 1
  // for the next space.
  EXPECT_EQ(result.detections[0].text, "AZ-2024");
  EXPECT_EQ(result.detections[0].start, 8u);  // the emoji counts two
  EXPECT_EQ(result.detections[0].pii_type, "CASE_NUMBER");
  EXPECT_EQ(result.detections[0].source, "rule");
  EXPECT_EQ(result.detections[0].rule_id, "r1");
  EXPECT_EQ(result.detections[2].text, "nordwind");  // case-insensitive unless asked
  // A rule with a label and no type yields OTHER, and the label travels as custom_label inside
  // metadata_json.
  EXPECT_EQ(result.detections[2].pii_type, "OTHER");
  EXPECT_EQ(result.detections[2].metadata_json, R"({"custom_label":"MANDANT"})");
  // hits counts matches per rule id, here both places for each rule.
  EXPECT_EQ(result.hits.at("r1"), 2u);
  EXPECT_EQ(result.hits.at("r2"), 2u);
  EXPECT_FALSE(result.budget_exhausted);
}

TEST(DetectionUserRules, TermsHonourCaseAndWholeWords) {
  UserRule exact = rule("r", "always_flag", "term", "Müller");
  exact.pii_type = "PERSON";
  exact.case_sensitive = true;
  const std::string text = "Müller, MÜLLER, Müllerin, Obermüller und (Müller)";
  auto result = apply_user_rules(text, {}, {compiled(exact)});
  // With case and whole words both required, only the name at the start and the one in parentheses
  // match: the upper-case form differs in case, and the other two have the name inside a longer
  // word.
  ASSERT_EQ(result.detections.size(), 2u);
  EXPECT_EQ(result.detections[0].start, 0u);
  EXPECT_EQ(result.detections[1].start, text.rfind("Müller") - 4);  // four two-byte umlauts before it
  // The changed rule is compiled again before the second run.
  exact.whole_word = false;
  result = apply_user_rules(text, {}, {compiled(exact)});
  EXPECT_EQ(result.detections.size(), 3u);  // Müllerin too; "müller" in Obermüller differs in case
}

TEST(DetectionUserRules, NeverFlagDismissesMatchingPatternFindings) {
  const std::string text = "Kontakt info@example.com oder max@example.com";
  UserRule keep_info = rule("n1", "never_flag", "term", "info@example.com");
  UserRule only_people = rule("n2", "never_flag", "regex", R"(max@.*)");
  only_people.pii_type = "PERSON";  // a different type: must not dismiss the e-mail
  const auto result = apply_user_rules(text, run_pattern_stage(text), {compiled(keep_info), compiled(only_people)});
  // n1 removes the first address by its exact text; n2 matches the second address, but its PERSON
  // type differs from the finding's EMAIL type, so that finding stays and n2 records no hit.
  ASSERT_EQ(result.detections.size(), 1u);
  EXPECT_EQ(result.detections[0].text, "max@example.com");
  EXPECT_EQ(result.hits.at("n1"), 1u);
  EXPECT_EQ(result.hits.count("n2"), 0u);
}

TEST(DetectionUserRules, RuleFindingsReplaceOverlappingPatternFindings) {
  UserRule whole = rule("r", "always_flag", "regex", R"(Konto DE\d{2}(?: ?\d{4}){4} ?\d{2})");
  whole.pii_type = "BANK_ACCOUNT";
  const std::string text = "Konto DE89 3704 0044 0532 0130 00 am 12.03.2024";
  const auto result = apply_user_rules(text, run_pattern_stage(text), {compiled(whole)});
  // The rule's span covers the word before the IBAN and the whole IBAN, overlapping the pattern
  // stage's bank finding; the rule's finding replaces it, and the separate date remains.
  ASSERT_EQ(result.detections.size(), 2u);
  EXPECT_EQ(result.detections[0].pii_type, "BANK_ACCOUNT");
  EXPECT_EQ(result.detections[1].pii_type, "DATE");
}

TEST(DetectionUserRules, CatastrophicPatternsStayLinear) {
  // A backtracking engine needs about 2^n steps for this pair; RE2 does not backtrack.
  UserRule nested = rule("r", "always_flag", "regex", "(a+)+$");
  nested.pii_type = "OTHER";
  // The final character defeats the end anchor, so no match exists anywhere in the fifty thousand
  // letters, and the test only finishes if matching stays linear.
  const std::string text = std::string(50000, 'a') + "!";
  const auto result = apply_user_rules(text, {}, {compiled(nested)});
  EXPECT_TRUE(result.detections.empty());
}

TEST(DetectionUserRules, MatchBudgetStopsRulesAndSaysSo) {
  UserRule letters = rule("a", "always_flag", "regex", "[a-z]");
  letters.pii_type = "OTHER";
  UserRule digits = rule("d", "always_flag", "regex", "[0-9]");
  digits.pii_type = "OTHER";
  // With a budget of 4 the letter rule uses all four matches on the six letters, and the digit
  // rule gets none; a budget of 9 covers six letters and three digits, so nothing is cut.
  const auto result = apply_user_rules("abcdef 123", {}, {compiled(letters), compiled(digits)}, 4);
  EXPECT_TRUE(result.budget_exhausted);
  EXPECT_EQ(result.detections.size(), 4u);
  EXPECT_EQ(result.hits.at("a"), 4u);
  EXPECT_EQ(result.hits.count("d"), 0u);
  EXPECT_FALSE(apply_user_rules("abcdef 123", {}, {compiled(letters), compiled(digits)}, 9).budget_exhausted);
}

}  // namespace
}  // namespace veskor::backend::detection

namespace veskor::backend::detection {
namespace {

// `\C` would match single bytes inside a character; it is refused, while an
// escaped backslash followed by a C is an ordinary pattern.
TEST(DetectionUserRulesSafety, SingleByteEscapeIsRefused) {
  const struct {
    std::string pattern;
    bool refused;
  } cases[] = {{R"(\C)", true}, {R"(M\C+r)", true}, {R"([a\C])", true}, {R"(\\C)", false}, {R"(\d\C)", true}};
  // An escaped backslash leaves a literal C, so only the unpaired forms are refused, inside a
  // character class and after another escape too.
  for (const auto& c : cases) {
    std::optional<CompiledRule> out;
    const auto error = compile_user_rule(rule("r", "always_flag", "regex", c.pattern), out);
    EXPECT_EQ(error.has_value(), c.refused) << c.pattern;
    if (c.refused) {
      EXPECT_EQ(error->reason_key, "bad_pattern") << c.pattern;
    }
  }
}

// `a.*b|a` over 1 MB of "a" rescans the rest of the text for each of its
// million matches; the rule is skipped once it runs out of time, and the
// other rules of the run still apply.
TEST(DetectionUserRulesSafety, ARuleThatRunsOutOfTimeIsSkippedNotFailed) {
  std::string text(1 << 20, 'a');
  text += " Nordwind";
  UserRule slow = rule("slow", "always_flag", "regex", "a.*b|a");
  UserRule client = rule("client", "always_flag", "term", "Nordwind");
  const auto result = apply_user_rules(text, {}, {compiled(slow), compiled(client)}, kRuleMatchBudget,
                                       {.per_rule = std::chrono::milliseconds(200), .per_run = std::chrono::seconds(60)});
  // The 200 ms per-rule limit cuts off the slow rule, while the minute-long run limit leaves time
  // for the term rule; the skipped rule keeps no hits and no findings.
  EXPECT_EQ(result.skipped_rules, std::vector<std::string>{"slow"});
  EXPECT_FALSE(result.hits.contains("slow"));
  ASSERT_EQ(result.detections.size(), 1u);
  EXPECT_EQ(result.detections[0].rule_id, "client");
}

// The run's own limit stops rules that each stay within theirs.
TEST(DetectionUserRulesSafety, TheRunLimitCoversAllRulesTogether) {
  const std::string text(1 << 20, 'a');
  const auto result =
      apply_user_rules(text, {},
                       {compiled(rule("one", "always_flag", "regex", "a.*b|a")),
                        compiled(rule("two", "always_flag", "regex", "a.*c|a"))},
                       kRuleMatchBudget * 1000,
                       {.per_rule = std::chrono::seconds(60), .per_run = std::chrono::milliseconds(200)});
  // Each rule may take a minute and the match budget is a thousandfold larger, so only the 200 ms
  // run limit can stop them; both end up skipped, in rule order.
  EXPECT_EQ(result.skipped_rules, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace veskor::backend::detection
