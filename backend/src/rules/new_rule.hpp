#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detection/user_rules.hpp"
#include "rules/rule_store.hpp"

namespace veskor::backend::rules {

// At most this many rules are stored.
inline constexpr std::size_t kMaxRules = 500;

// Why a new rule is refused: `reason_key` is one of the import reason codes
// ("kind_conflict", "rule_limit", "bad_pattern", ...) or "duplicate" for a
// rule that is already stored as it stands.
struct NewRuleError {
  std::string reason_key;
  std::string message;
  std::string pattern_problem = {};  // see detection::RuleError
};

struct NewRuleCheck {
  std::optional<detection::UserRule> rule;  // trimmed, label normalised; no id yet
  std::optional<NewRuleError> error;
};

// A custom type name as stored: umlauts and ß spelt out (Ä -> AE), upper
// case; nothing when it is not 2 to 24 letters and underscores.
std::optional<std::string> normalise_custom_label(std::string_view label);

// Checks a rule against the limits and against the stored rules: the term or
// pattern compiles, the custom type is well formed, the list is not full, and
// the same term is neither stored already nor on the opposite list.
NewRuleCheck check_new_rule(detection::UserRule rule, const std::vector<Rule>& existing);

// Reads a RuleCreateRequest body (`term`, `kind`, `pii_type`,
// `case_sensitive`, `whole_word`, `rule_type`, `label`); the wrong kind of
// value for a field is an error with reason "bad_request".
NewRuleCheck rule_from_json(const nlohmann::json& body);

}  // namespace veskor::backend::rules
