#pragma once

#include <httplib.h>

#include "rules/rule_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorRuleNotFound = "RULE_NOT_FOUND";
inline constexpr const char* kErrorRuleConflict = "RULE_CONFLICT";
inline constexpr const char* kErrorRuleLimitExceeded = "RULE_LIMIT_EXCEEDED";
inline constexpr const char* kErrorInvalidRule = "INVALID_RULE";
inline constexpr const char* kErrorRuleImportTooLarge = "RULE_IMPORT_TOO_LARGE";

// GET /api/rules: {rules: [Rule]} in the order they were added.
// POST /api/rules (RuleCreateRequest): answers 201 with the Rule. A rule that
//   exists already or whose term is on the opposite list answers 409
//   RULE_CONFLICT; a full list 409 RULE_LIMIT_EXCEEDED; a term, pattern or
//   type outside the limits 422 INVALID_RULE with its `reason_key`.
// PATCH /api/rules/{id} {enabled}: switches a rule on or off; answers the Rule.
// DELETE /api/rules/{id}: {id, deleted: true}.
// GET /api/rules/export?lang=de|en: the rules CSV as an attachment.
// POST /api/rules/import (multipart, field `file`): answers
//   {imported, skipped, errors: [{row, reason_key}]}; a file over 1 MB is
//   refused with 413 RULE_IMPORT_TOO_LARGE.
// Unknown ids answer 404 RULE_NOT_FOUND.
void register_rules_routes(httplib::Server& server, rules::RuleStore& rules);

}  // namespace veskor::backend::api
