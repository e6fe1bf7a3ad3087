/*
 * Turns stored user rules into RE2 programs and applies them to one text. compile_user_rule checks
 * the kind, the type and the length, quotes a term so it matches literally, uses a pattern as
 * given, and refuses programs that fail to build or match empty text. CompiledRule::matches
 * collects successive non-empty matches that start and end on character boundaries, with a count
 * limit and a deadline. apply_user_rules first lets never-flag rules drop detections whose whole
 * text they match. It then runs always-flag rules under a shared match budget and time limits,
 * turns byte ranges into UTF-16 offsets and lays rule findings over the pattern findings.
 */
#include "detection/user_rules.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "detection/pii_types.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::detection {

namespace {

// Confidence of an always-flag match: the user said so.
constexpr double kRuleConfidence = 0.99;

// Any byte at or above 0x80 counts as a word byte, so every byte of a multi-byte letter joins the
// word around it.
bool word_byte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

RuleError error(std::string key, std::string message, std::string problem = {}) {
  return {std::move(key), std::move(message), std::move(problem)};
}

// The kind of fault the engine found in a pattern.
std::string pattern_problem(RE2::ErrorCode code) {
  // Codes not listed here give an empty problem; the engine's message is still reported.
  switch (code) {
    case RE2::ErrorMissingParen:
    case RE2::ErrorUnexpectedParen:
    case RE2::ErrorMissingBracket:
      return "unbalanced";
    case RE2::ErrorBadPerlOp:
    case RE2::ErrorBadNamedCapture:
      return "unsupported";
    case RE2::ErrorBadEscape:
    case RE2::ErrorTrailingBackslash:
      return "bad_escape";
    case RE2::ErrorRepeatArgument:
    case RE2::ErrorRepeatSize:
    case RE2::ErrorRepeatOp:
      return "bad_repetition";
    case RE2::ErrorPatternTooLarge:
      return "too_complex";
    default:
      return {};
  }
}

// `\C` matches one byte even inside a multi-byte character, which would give
// findings that split a character.
bool uses_single_byte_escape(std::string_view pattern) {
  // An escaped character is skipped, so a literal backslash before C (the pattern text `\\C`) is
  // not taken as `\C`.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '\\') continue;
    if (pattern[i + 1] == 'C') return true;
    ++i;  // skip the escaped character
  }
  return false;
}

bool on_boundary(std::string_view text, std::size_t at) {
  // An offset is on a boundary at the text's end or at any byte that is not a continuation byte
  // (10xxxxxx).
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::optional<RuleError> compile_user_rule(const UserRule& rule, std::optional<CompiledRule>& out) {
  // `out` is cleared first, so every early error return leaves it empty.
  out.reset();
  if (rule.kind != "never_flag" && rule.kind != "always_flag") return error("bad_kind", "unknown rule type");
  if (rule.pii_type && !detection::is_pii_type(*rule.pii_type)) return error("bad_pii_type", "unknown PII type");
  // Lengths count characters of the trimmed term, not bytes: "ä" is two bytes but one character,
  // so it is too short.
  const std::string term(util::trim_unicode_whitespace(rule.term));
  std::string expression;
  if (rule.rule_type == "term") {
    const std::size_t length = util::utf8_length(term);
    if (length == 0) return error("empty_term", "empty term");
    if (length < 2) return error("term_too_short", "term too short (min. 2 characters)");
    if (length > 200) return error("term_too_long", "term too long (max. 200 characters)");
    expression = RE2::QuoteMeta(term);
  } else if (rule.rule_type == "regex") {
    const std::size_t length = util::utf8_length(term);
    if (length == 0) return error("bad_pattern", "Invalid pattern");
    if (length > 500) return error("pattern_too_long", "Pattern too long (max 500 characters)");
    if (uses_single_byte_escape(term)) {
      return error("bad_pattern", "Invalid pattern: \\C is not allowed", "unsupported");
    }
    expression = term;
  } else {
    return error("bad_rule_type", "Unknown rule type");
  }
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_case_sensitive(rule.case_sensitive);
  // A program that needs more than this memory fails to compile and is reported through the
  // bad_pattern branch below.
  options.set_max_mem(kRuleProgramMemory);
  options.set_log_errors(false);
  auto regex = std::make_shared<RE2>(expression, options);
  if (!regex->ok()) {
    return error("bad_pattern", "Invalid pattern: " + regex->error(), pattern_problem(regex->error_code()));
  }
  // Refuses patterns such as `a*` or `x?`, which can match nothing at all.
  if (RE2::FullMatch("", *regex)) return error("pattern_matches_empty", "Pattern would match empty text");
  CompiledRule compiled;
  compiled.rule_ = rule;
  // The trimmed term is stored, not the one as written.
  compiled.rule_.term = term;
  compiled.regex_ = std::move(regex);
  out = std::move(compiled);
  return std::nullopt;
}

std::optional<std::vector<std::pair<std::size_t, std::size_t>>> CompiledRule::matches(
    std::string_view text, std::size_t limit, RuleDeadline deadline) const {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  re2::StringPiece match;
  std::size_t position = 0;
  // With the default deadline the clock is never read.
  const bool timed = deadline != RuleDeadline::max();
  // Each search is linear in the rest of the text; the clock is read between
  // searches, so a rule overruns its time by at most one search.
  while (found.size() < limit && position <= text.size()) {
    // The clock is read only between searches, before each new one.
    if (timed && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // The search is given the whole text with a start position rather than a suffix, so the engine
    // can see the characters before `position`.
    if (!regex_->Match(re2::StringPiece(text.data(), text.size()), position, text.size(),
                       RE2::UNANCHORED, &match, 1)) {
      break;
    }
    const std::size_t begin = static_cast<std::size_t>(match.data() - text.data());
    const std::size_t end = begin + match.size();
    // Step past an empty match by one whole character.
    position = end > begin ? end : end + 1;
    while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
    // An empty match still moves `position` forward a character before it is skipped, so the loop
    // cannot stall.
    if (end == begin) continue;
    // A match that begins or ends inside a multi-byte character is dropped, not trimmed.
    if (!on_boundary(text, begin) || !on_boundary(text, end)) continue;
    if (rule_.rule_type == "term" && rule_.whole_word) {
      // Letters outside ASCII count as word characters, so "Müller" is not
      // found inside "Müllerin".
      const bool open = begin == 0 || !word_byte(static_cast<unsigned char>(text[begin - 1]));
      const bool close = end == text.size() || !word_byte(static_cast<unsigned char>(text[end]));
      // For example, the term "Max" inside "Maximilian" fails the close check and is skipped.
      if (!open || !close) continue;
    }
    found.emplace_back(begin, end);
  }
  return found;
}

// Uses the rule's own case setting, so a case-insensitive rule dismisses "MÜLLER" as well as
// "Müller".
bool CompiledRule::matches_whole(std::string_view surface) const {
  return RE2::FullMatch(re2::StringPiece(surface.data(), surface.size()), *regex_);
}

RuleApplication apply_user_rules(std::string_view text, std::vector<Detection> detections,
                                 const std::vector<CompiledRule>& rules, std::size_t match_budget,
                                 RuleWorkBudget work_budget) {
  RuleApplication result;
  std::size_t spent = 0;
  // One deadline covers the whole run and is fixed before any rule runs.
  const auto run_deadline = std::chrono::steady_clock::now() + work_budget.per_run;
  // Never-flag rules first: they only dismiss what the patterns found.
  for (const CompiledRule& compiled : rules) {
    const UserRule& rule = compiled.rule();
    if (rule.kind != "never_flag") continue;
    std::erase_if(detections, [&](const Detection& d) {
      // A rule with a type dismisses only detections of that type; a rule without one dismisses
      // any type.
      if (rule.pii_type && *rule.pii_type != d.pii_type) return false;
      if (!compiled.matches_whole(d.text)) return false;
      // Each dismissed detection counts as one hit for its rule.
      ++result.hits[rule.id];
      return true;
    });
  }
  // A rule's matches rise, so the offset cursor walks forward through them. The next rule's first
  // match usually lies earlier, which sends the cursor back to zero.
  util::Utf16Offsets offsets(text);
  std::vector<Detection> flagged;
  for (const CompiledRule& compiled : rules) {
    const UserRule& rule = compiled.rule();
    if (rule.kind != "always_flag") continue;
    // Rules after the one that used up the budget do not run at all.
    if (spent >= match_budget) {
      result.budget_exhausted = true;
      break;
    }
    // A rule's deadline is never later than the run's deadline.
    const auto rule_deadline = std::min(run_deadline, std::chrono::steady_clock::now() + work_budget.per_rule);
    // One match more than the budget left is asked for. With 5 left and 6 found, 5 are taken and
    // the budget is marked exhausted.
    const auto searched = compiled.matches(text, match_budget - spent + 1, rule_deadline);
    // A rule that ran out of time adds nothing, not even the matches it had found.
    if (!searched) {
      result.skipped_rules.push_back(rule.id);
      continue;
    }
    const auto& found = *searched;
    std::size_t taken = std::min(found.size(), match_budget - spent);
    if (found.size() > taken) result.budget_exhausted = true;
    spent += taken;
    for (std::size_t i = 0; i < taken; ++i) {
      const auto [begin, end] = found[i];
      Detection d;
      d.start = d.original_start = offsets.at(begin);
      d.end = d.original_end = offsets.at(end);
      d.text = std::string(text.substr(begin, end - begin));
      // A custom label always makes the type OTHER, and the label travels in the metadata instead.
      d.pii_type = rule.label ? "OTHER" : rule.pii_type.value_or("OTHER");
      d.confidence = kRuleConfidence;
      d.source = std::string(kRuleSource);
      d.rule_id = rule.id;
      if (rule.label) d.metadata_json = nlohmann::json{{"custom_label", *rule.label}}.dump();
      flagged.push_back(std::move(d));
    }
    if (taken > 0) result.hits[rule.id] += taken;
  }
  // A rule's finding replaces the pattern findings it overlaps; of rule
  // findings that overlap one another the one starting first is kept (at the
  // same start, the one of the earlier rule).
  std::stable_sort(flagged.begin(), flagged.end(),
                   [](const Detection& a, const Detection& b) { return a.start < b.start; });
  std::vector<Detection> merged;
  for (Detection& d : flagged) {
    // Of the sorted rule findings, one is kept only if it starts at or after the end of the last
    // one kept. [0,5) and [5,9) are both kept, but from [0,5) and [3,8) only the first is kept.
    if (merged.empty() || merged.back().end <= d.start) merged.push_back(std::move(d));
  }
  // Rule findings fill the front of `merged`; pattern detections appended later lie beyond this
  // count.
  const std::size_t rule_count = merged.size();
  for (Detection& d : detections) {
    // The first rule finding ending after d starts is the only one that can overlap it.
    auto it = std::upper_bound(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(rule_count),
                               d.start, [](std::size_t start, const Detection& m) { return start < m.end; });
    // The kept rule findings are sorted by start and do not overlap, so their ends rise too. For a
    // rule finding [10,20) and a detection [15,25), the search lands on [10,20), and 10 < 25 marks
    // the detection as covered.
    const bool covered = it != merged.begin() + static_cast<std::ptrdiff_t>(rule_count) && it->start < d.end;
    if (!covered) merged.push_back(std::move(d));
  }
  // A stable sort keeps rule findings ahead of pattern detections that share their start.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Detection& a, const Detection& b) { return a.start < b.start; });
  result.detections = std::move(merged);
  return result;
}

}  // namespace veskor::backend::detection
