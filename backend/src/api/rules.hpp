#pragma once

#include <httplib.h>

#include "rules/rule_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorRuleNotFound = "RULE_NOT_FOUND";
inline constexpr const char* kErrorRuleConflict = "RULE_CONFLICT";
inline constexpr const char* kErrorRuleLimitExceeded = "RULE_LIMIT_EXCEEDED";
inline constexpr const char* kErrorInvalidRule = "INVALID_RULE";

// GET /api/rules: {rules: [Rule]} in the order they were added.
// POST /api/rules (RuleCreateRequest): answers 201 with the Rule. A rule that
//   exists already or whose term is on the opposite list answers 409
//   RULE_CONFLICT; a full list 409 RULE_LIMIT_EXCEEDED; a term, pattern or
//   type outside the limits 422 INVALID_RULE with its `reason_key`.
// PATCH /api/rules/{id} {enabled}: switches a rule on or off; answers the Rule.
// DELETE /api/rules/{id}: {id, deleted: true}.
// Unknown ids answer 404 RULE_NOT_FOUND.
void register_rules_routes(httplib::Server& server, rules::RuleStore& rules);

}  // namespace veskor::backend::api
