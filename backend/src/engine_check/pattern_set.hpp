#pragma once

#include <regex>
#include <span>
#include <string>
#include <vector>

namespace veskor::backend::engine_check {

// One detector of the pattern engine: a personal-data type code and the
// ECMAScript regular expression that finds values of that type.
struct PatternRule {
  std::string pii_type;
  std::string expression;
};

struct CompiledPattern {
  std::string pii_type;
  std::regex regex;
};

// The rules the pattern engine ships with.
std::span<const PatternRule> builtin_pattern_rules();

// Compiles every rule; throws std::runtime_error naming the first rule that
// does not compile.
std::vector<CompiledPattern> compile_pattern_set(std::span<const PatternRule> rules);

}  // namespace veskor::backend::engine_check
