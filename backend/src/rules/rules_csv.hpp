#pragma once

// The rules CSV: export of the stored rules and import of a file a person
// edited, with a reason code for every row that could not be taken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_store.hpp"

namespace veskor::backend::rules {

// Limits of an import file.
inline constexpr std::size_t kMaxImportBytes = 1024 * 1024;
inline constexpr std::size_t kMaxImportRows = 1000;

// The columns, in the order the export writes them. Only `term` is required
// on import; a missing column takes its default (never_flag, no type, term
// rule, not case-sensitive, whole word, no label, enabled).
inline constexpr const char* kRuleCsvColumns[] = {"term",       "kind",       "pii_type", "rule_type",
                                                  "case_sensitive", "whole_word", "label",    "enabled"};

// The export: UTF-8 with a byte order mark, a header row, one row per rule.
// German ("de") files are separated by semicolons, the way spreadsheet
// programs in German expect them, English ones by commas. Terms that a
// spreadsheet would run as a formula are written with a leading apostrophe.
std::string export_rules_csv(const std::vector<Rule>& rules, std::string_view lang);

struct ImportError {
  // The row as a spreadsheet numbers it (the header is row 1); 0 for a
  // problem of the whole file.
  std::size_t row = 0;
  std::string reason_key;
  std::string pattern_problem = {};  // for "bad_pattern": see detection::RuleError
};

struct ImportResult {
  std::int64_t imported = 0;
  std::int64_t skipped = 0;  // rows already present
  std::vector<ImportError> errors;
};

// Reads an import file (at most kMaxImportBytes; the caller refuses larger
// ones) and adds its new rules to `store`. The caller keeps other additions
// out while this runs.
ImportResult import_rules_csv(std::string_view file, RuleStore& store);

}  // namespace veskor::backend::rules
