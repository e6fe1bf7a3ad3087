#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detection/detection.hpp"

namespace re2 {
class RE2;
}

namespace veskor::backend::detection {

// A user's detection rule as stored: an exact term or an RE2 pattern, which
// either dismisses matching detections (never_flag) or flags every match
// (always_flag) with a type code or a custom label.
struct UserRule {
  std::string id;
  std::string term;
  std::string kind;       // "never_flag" or "always_flag"
  std::string rule_type;  // "term" or "regex"
  std::optional<std::string> pii_type;
  std::optional<std::string> label;
  bool case_sensitive = false;
  bool whole_word = true;
};

// Why a rule cannot be used; `reason_key` is one of the import reason codes
// ("bad_pattern", "pattern_too_long", "pattern_matches_empty", "empty_term",
// "term_too_short", "term_too_long", "bad_kind", "bad_rule_type", "bad_pii_type").
struct RuleError {
  std::string reason_key;
  std::string message;
  // For "bad_pattern": what is wrong with the pattern, so that people can be
  // told in their language: "unbalanced" (a parenthesis or bracket without
  // its partner), "unsupported" (a construct this engine has not, such as
  // lookaround or back-references), "bad_escape", "bad_repetition",
  // "too_complex"; empty when none of these.
  std::string pattern_problem = {};
};

// Memory RE2 may use for one compiled rule; a pattern that needs more is
// rejected as "bad_pattern".
inline constexpr std::int64_t kRuleProgramMemory = 1 << 20;
// At most this many matches over all rules of one run; the rule that reaches
// it stops there and the run reports the budget as exhausted.
inline constexpr std::size_t kRuleMatchBudget = 20000;

// Time one always-flag rule may spend on one text, and all of them together.
// A pattern like `a.*b|a` rescans the rest of the text for every match, so
// the match budget alone does not bound the work.
struct RuleWorkBudget {
  std::chrono::milliseconds per_rule{2000};
  std::chrono::milliseconds per_run{10000};
};

using RuleDeadline = std::chrono::steady_clock::time_point;

class CompiledRule {
 public:
  const UserRule& rule() const { return rule_; }
  // Byte ranges of the matches in `text`, at most `limit` of them; empty
  // matches are never reported. Nothing when `deadline` passed before the
  // search was done.
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> matches(
      std::string_view text, std::size_t limit, RuleDeadline deadline = RuleDeadline::max()) const;
  // Whether the whole of `surface` is a match of the rule.
  bool matches_whole(std::string_view surface) const;

 private:
  friend std::optional<RuleError> compile_user_rule(const UserRule&, std::optional<CompiledRule>&);
  UserRule rule_;
  std::shared_ptr<re2::RE2> regex_;
};

// Checks and compiles a rule; answers the error instead when it is unusable.
std::optional<RuleError> compile_user_rule(const UserRule& rule, std::optional<CompiledRule>& out);

struct RuleApplication {
  // The detections after the rules: pattern detections a never-flag rule
  // dismissed are gone; always-flag matches are added (source "rule", its
  // `rule_id`) and replace the pattern detections they overlap. Text order.
  std::vector<Detection> detections;
  std::map<std::string, std::size_t> hits;  // rule id -> matches this run
  bool budget_exhausted = false;
  // Always-flag rules that ran out of time on this text; none of their
  // matches are used.
  std::vector<std::string> skipped_rules;
};

// Applies compiled rules to one text (valid UTF-8) and its pattern detections.
RuleApplication apply_user_rules(std::string_view text, std::vector<Detection> detections,
                                 const std::vector<CompiledRule>& rules,
                                 std::size_t match_budget = kRuleMatchBudget,
                                 RuleWorkBudget work_budget = {});

}  // namespace veskor::backend::detection
