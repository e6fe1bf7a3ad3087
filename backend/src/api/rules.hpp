#pragma once

#include <httplib.h>

#include "rules/rule_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorRuleNotFound = "RULE_NOT_FOUND";

// GET /api/rules: {rules: [Rule]} in the order they were added.
// PATCH /api/rules/{id} {enabled}: switches a rule on or off; answers the Rule.
// DELETE /api/rules/{id}: {id, deleted: true}.
// Unknown ids answer 404 RULE_NOT_FOUND.
void register_rules_routes(httplib::Server& server, rules::RuleStore& rules);

}  // namespace veskor::backend::api
