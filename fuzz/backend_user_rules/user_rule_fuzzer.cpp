// The input is "<pattern>\n<text>": the pattern is compiled as an always-flag
// rule and applied with a small work budget. Every finding must be valid
// UTF-8 that starts and ends on character boundaries.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "detection/user_rules.hpp"
#include "util/utf8.hpp"

using namespace veskor::backend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\n');
  if (cut == std::string_view::npos) return 0;
  const std::string_view text = input.substr(cut + 1);
  if (!util::is_valid_utf8(text)) return 0;
  detection::UserRule rule{"r", std::string(input.substr(0, cut)), "always_flag", "regex", "OTHER", std::nullopt, false, true};
  std::optional<detection::CompiledRule> compiled;
  if (detection::compile_user_rule(rule, compiled)) return 0;
  detection::RuleWorkBudget budget{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  const auto applied = detection::apply_user_rules(text, {}, {*compiled}, 1000, budget);
  for (const detection::Detection& d : applied.detections) {
    if (d.text.empty() || !util::is_valid_utf8(d.text) || text.find(d.text) == std::string_view::npos) std::abort();
  }
  return 0;
}
