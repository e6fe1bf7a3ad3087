/*
 * Keeps the pattern engine's built-in rules and turns rules into compiled regular expressions,
 * stopping at the first one that does not compile.
 */
#include "engine_check/pattern_set.hpp"

#include <array>
#include <stdexcept>

namespace veskor::backend::engine_check {

std::span<const PatternRule> builtin_pattern_rules() {
  // The IBAN rule takes two letters and two digits, then two to seven groups of four letters or
  // digits, each optionally after one space, then an optional tail of one to three. "DE25 1002
  // 0030 0123 4567 89" is four groups and a tail of "89".
  static const std::array<PatternRule, 5> rules = {{
      {"EMAIL", R"([A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,})"},
      {"URL", R"(\bhttps?://[^\s<>"']+)"},
      {"IP_ADDRESS",
       R"(\b(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\b)"},
      {"IBAN", R"(\b[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\b)"},
      {"PHONE", R"((?:\+|\b0)[0-9](?:[ /()-]?[0-9]){6,14}\b)"},
  }};
  return rules;
}

std::vector<CompiledPattern> compile_pattern_set(std::span<const PatternRule> rules) {
  std::vector<CompiledPattern> compiled;
  compiled.reserve(rules.size());
  for (const PatternRule& rule : rules) {
    try {
      compiled.push_back({rule.pii_type, std::regex(rule.expression, std::regex::ECMAScript)});
    } catch (const std::regex_error& e) {
      // The message names the rule's type, and no later rule is compiled.
      throw std::runtime_error("pattern for " + rule.pii_type + " does not compile: " + e.what());
    }
  }
  return compiled;
}

}  // namespace veskor::backend::engine_check
