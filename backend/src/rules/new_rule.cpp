// Checks of a rule before it is stored, shared by POST /rules and the CSV import.
#include "rules/new_rule.hpp"

#include <cctype>

#include "detection/pii_types.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::rules {
namespace {

// Leaves `rule` empty and sets only the error. pattern_problem stays empty unless the compiler
// supplied one.
NewRuleCheck refuse(std::string reason, std::string message, std::string pattern_problem = {}) {
  NewRuleCheck check;
  check.error = NewRuleError{std::move(reason), std::move(message), std::move(pattern_problem)};
  return check;
}

// Lowers ASCII letters byte by byte; under the default C locale, the bytes of multibyte UTF-8
// characters pass through unchanged.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Terms are compared ignoring ASCII case, so "Nordwind" and "nordwind" are the same rule.
bool same_term(const detection::UserRule& a, const detection::UserRule& b) {
  // rule_type must match as well, so the same text as a "term" rule and as a "regex" rule are
  // different rules.
  return a.rule_type == b.rule_type && ascii_lower(a.term) == ascii_lower(b.term);
}

}  // namespace

// Walks the trimmed label byte by byte. At each position it first tries the umlaut table, which
// matches whole multibyte sequences; otherwise it accepts only '_' or an ASCII letter and
// upper-cases it. Digits, inner spaces and hyphens give nothing. For example, " straße " becomes
// "STRASSE".
std::optional<std::string> normalise_custom_label(std::string_view label) {
  static const std::pair<std::string_view, std::string_view> kSpelt[] = {
      {"Ä", "AE"}, {"Ö", "OE"}, {"Ü", "UE"}, {"ä", "AE"}, {"ö", "OE"}, {"ü", "UE"}, {"ß", "SS"}, {"ẞ", "SS"}};
  const std::string trimmed(util::trim_unicode_whitespace(label));
  std::string out;
  for (std::size_t i = 0; i < trimmed.size();) {
    bool spelt = false;
    for (const auto& [from, to] : kSpelt) {
      if (std::string_view(trimmed).substr(i).starts_with(from)) {
        out += to;
        i += from.size();
        spelt = true;
        break;
      }
    }
    if (spelt) continue;
    const unsigned char c = static_cast<unsigned char>(trimmed[i]);
    if (c != '_' && !std::isalpha(c)) return std::nullopt;
    out += static_cast<char>(std::toupper(c));
    ++i;
  }
  // The length is checked after spelling out, in bytes of the all-ASCII result. So "ß" alone
  // becomes "SS" and passes, while "A" fails.
  if (out.size() < 2 || out.size() > 24) return std::nullopt;
  return out;
}

// The checks run in a fixed order: label rules, then whether always_flag has a type, then
// compilation, then the stored rules, and the rule limit last. Because of this, a duplicate sent
// to a full list is still reported as "duplicate". The rule is taken by value and comes back with
// its label normalised and its term trimmed.
NewRuleCheck check_new_rule(detection::UserRule rule, const std::vector<Rule>& existing) {
  if (rule.label) {
    if (rule.kind == "never_flag") return refuse("label_requires_always_flag", "Custom types need an always-flag rule");
    if (rule.pii_type) {
      return refuse("label_conflicts_pii_type", "A custom type replaces the PII type. Leave the type column empty");
    }
    auto label = normalise_custom_label(*rule.label);
    if (!label) return refuse("bad_label", "A custom type has 2 to 24 letters or underscores.");
    // A type code as custom name would read as the built-in type.
    if (detection::is_pii_type(*label)) return refuse("label_reserved", "Type name is reserved");
    rule.label = std::move(label);
  }
  if (rule.kind == "always_flag" && !rule.pii_type && !rule.label) {
    return refuse("pii_type_required", "always-flag needs a PII type");
  }
  std::optional<detection::CompiledRule> compiled;
  if (auto error = detection::compile_user_rule(rule, compiled)) {
    return refuse(error->reason_key, error->message, error->pattern_problem);
  }
  // Stored rules are compared with the trimmed term, so " Nordwind " matches a stored "Nordwind".
  // `compiled` is set whenever no error came back.
  rule.term = compiled->rule().term;  // trimmed
  for (const Rule& stored : existing) {
    if (!same_term(stored.rule, rule)) continue;
    // The same term and kind with a different type or label falls through and is accepted.
    if (stored.rule.kind != rule.kind) return refuse("kind_conflict", "term is already on the opposite list");
    if (stored.rule.pii_type == rule.pii_type && stored.rule.label == rule.label) {
      return refuse("duplicate", "This rule already exists.");
    }
  }
  // `>=` means that with 500 stored rules, the 501st is refused.
  if (existing.size() >= kMaxRules) return refuse("rule_limit", "rule list full (500 rules)");
  NewRuleCheck check;
  check.rule = std::move(rule);
  return check;
}

// Only the JSON types are checked here; the values themselves are left to check_new_rule.
NewRuleCheck rule_from_json(const nlohmann::json& body) {
  detection::UserRule rule;
  // A missing field or a non-string answers false; these fields are required.
  auto text = [&](const char* name, std::string& out) {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  // A missing or null field leaves `out` unset and still succeeds.
  auto optional_text = [&](const char* name, std::optional<std::string>& out) {
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  // A missing flag keeps the default of UserRule.
  auto flag = [&](const char* name, bool& out) {
    const auto it = body.find(name);
    if (it == body.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  if (!text("term", rule.term) || !text("kind", rule.kind)) {
    return refuse("bad_request", "`term` and `kind` must be text.");
  }
  rule.rule_type = "term";
  const auto type = body.find("rule_type");
  // An absent or null rule_type keeps "term".
  if (type != body.end() && !type->is_null() && !text("rule_type", rule.rule_type)) {
    return refuse("bad_request", "`rule_type` must be text.");
  }
  if (!optional_text("pii_type", rule.pii_type) || !optional_text("label", rule.label) ||
      !flag("case_sensitive", rule.case_sensitive) || !flag("whole_word", rule.whole_word)) {
    return refuse("bad_request", "A field of the rule has the wrong kind of value.");
  }
  // A blank label counts as no label, so check_new_rule does not refuse it as "bad_label".
  if (rule.label && util::trim_unicode_whitespace(*rule.label).empty()) rule.label.reset();
  NewRuleCheck check;
  check.rule = std::move(rule);
  return check;
}

}  // namespace veskor::backend::rules
