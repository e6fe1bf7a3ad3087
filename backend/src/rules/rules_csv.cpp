// Writing and reading the rules CSV.
#include "rules/rules_csv.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>

#include "rules/new_rule.hpp"
#include "util/csv_reader.hpp"
#include "util/csv_writer.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::rules {
namespace {

// UTF-8 byte order mark, written at the start of each export and stripped from an import.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// "de" selects ';'; any other language, including an empty one, selects ','.
char separator_for(std::string_view lang) { return lang == "de" ? ';' : ','; }

std::string lower_trimmed(std::string_view text) {
  std::string out(util::trim_unicode_whitespace(text));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Column name -> index, from a header row.
std::map<std::string, std::size_t> column_index(const util::CsvRecord& header) {
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < header.size(); ++i) index.emplace(lower_trimmed(header[i]), i);
  return index;
}

// The header and its separator: the one of the two that gives a `term` column.
std::optional<std::pair<char, std::map<std::string, std::size_t>>> find_header(std::string_view text) {
  for (char separator : {',', ';'}) {
    const util::CsvRead first = util::read_csv(text, separator, 1);
    if (first.records.empty()) return std::nullopt;
    auto index = column_index(first.records.front());
    if (index.contains("term")) return std::make_pair(separator, std::move(index));
  }
  return std::nullopt;
}

// A blank value gives the fallback. English and German words are accepted; anything else gives
// nothing, which the caller reports as "bad_bool".
std::optional<bool> read_bool(std::string_view value, bool fallback) {
  const std::string v = lower_trimmed(value);
  if (v.empty()) return fallback;
  if (v == "true" || v == "1" || v == "yes" || v == "ja" || v == "wahr") return true;
  if (v == "false" || v == "0" || v == "no" || v == "nein" || v == "falsch") return false;
  return std::nullopt;
}

bool blank(const util::CsvRecord& record) {
  return std::all_of(record.begin(), record.end(),
                     [](const std::string& f) { return util::trim_unicode_whitespace(f).empty(); });
}

struct RowRule {
  std::optional<detection::UserRule> rule;
  bool enabled = true;
  std::string error;
};

// A missing column or a short row gives an empty field, which falls back to a default: kind
// never_flag, rule_type term, case_sensitive false, whole_word true, enabled true. The PII type is
// upper-cased in ASCII. The term is not trimmed here; check_new_rule gives back the trimmed term.
RowRule rule_of_row(const util::CsvRecord& record, const std::map<std::string, std::size_t>& columns) {
  const auto field = [&](const char* name) -> std::string_view {
    const auto it = columns.find(name);
    if (it == columns.end() || it->second >= record.size()) return {};
    return record[it->second];
  };
  RowRule out;
  detection::UserRule rule;
  rule.term = std::string(util::csv_field_value(field("term")));
  rule.kind = lower_trimmed(field("kind"));
  if (rule.kind.empty()) rule.kind = "never_flag";
  rule.rule_type = lower_trimmed(field("rule_type"));
  if (rule.rule_type.empty()) rule.rule_type = "term";
  // Checked after the defaults, so only a non-empty unknown kind is refused.
  if (rule.kind != "never_flag" && rule.kind != "always_flag") return {std::nullopt, true, "bad_kind"};
  if (rule.rule_type != "term" && rule.rule_type != "regex") return {std::nullopt, true, "bad_rule_type"};
  std::string type(util::trim_unicode_whitespace(field("pii_type")));
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!type.empty()) rule.pii_type = type;
  const std::string label(util::trim_unicode_whitespace(field("label")));
  if (!label.empty()) rule.label = label;
  const auto case_sensitive = read_bool(field("case_sensitive"), false);
  const auto whole_word = read_bool(field("whole_word"), true);
  const auto enabled = read_bool(field("enabled"), true);
  if (!case_sensitive || !whole_word || !enabled) return {std::nullopt, true, "bad_bool"};
  rule.case_sensitive = *case_sensitive;
  rule.whole_word = *whole_word;
  out.rule = std::move(rule);
  out.enabled = *enabled;
  return out;
}

}  // namespace

std::string export_rules_csv(const std::vector<Rule>& rules, std::string_view lang) {
  const char separator = separator_for(lang);
  std::string out(kBom);
  // The eight values of each row below follow the order of kRuleCsvColumns written here as the
  // header.
  util::append_csv_row(out, std::vector<std::string_view>(std::begin(kRuleCsvColumns), std::end(kRuleCsvColumns)), separator);
  const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  for (const Rule& r : rules) {
    const std::array<std::string, 8> row = {r.rule.term,
                                            r.rule.kind,
                                            r.rule.pii_type.value_or(""),
                                            r.rule.rule_type,
                                            flag(r.rule.case_sensitive),
                                            flag(r.rule.whole_word),
                                            r.rule.label.value_or(""),
                                            flag(r.enabled)};
    util::append_csv_row(out, row, separator);
  }
  return out;
}

// Problems with the whole file are reported as row 0 and return before the store is touched. The
// checks run in order: byte order mark, emptiness, UTF-8, header.
ImportResult import_rules_csv(std::string_view file, RuleStore& store) {
  ImportResult result;
  const auto whole_file = [&](const char* reason) {
    result.errors.push_back({0, reason});
    return result;
  };
  if (file.starts_with(kBom)) file.remove_prefix(kBom.size());
  if (util::trim_unicode_whitespace(file).empty()) return whole_file("empty_file");
  if (!util::is_valid_utf8(file)) return whole_file("not_utf8");
  const auto header = find_header(file);
  if (!header) return whole_file("missing_header");
  const auto& [separator, columns] = *header;

  // The header plus the allowed rows; one more tells whether rows were cut.
  const util::CsvRead read = util::read_csv(file, separator, kMaxImportRows + 1 + 1);
  std::vector<Rule> existing = store.list();
  // The rows that pass are stored in one transaction at the end.
  std::vector<std::pair<detection::UserRule, bool>> accepted;
  // Index 0 is the header and is skipped. `row` is 1-based with the header counted as 1, so the
  // first data record is row 2.
  const std::size_t rows = std::min(read.records.size(), kMaxImportRows + 1);
  for (std::size_t i = 1; i < rows; ++i) {
    const std::size_t row = i + 1;
    const util::CsvRecord& record = read.records[i];
    if (blank(record)) continue;
    RowRule parsed = rule_of_row(record, columns);
    if (!parsed.rule) {
      result.errors.push_back({row, parsed.error});
      continue;
    }
    NewRuleCheck check = check_new_rule(std::move(*parsed.rule), existing);
    if (check.error) {
      if (check.error->reason_key == "duplicate") {
        ++result.skipped;
      } else {
        result.errors.push_back({row, check.error->reason_key, check.error->pattern_problem});
      }
      continue;
    }
    // Accepted rules join `existing`, so later rows in the same file are checked against them. A
    // repeat is skipped as a duplicate, the opposite kind gives "kind_conflict", and each accepted
    // rule counts toward the limit.
    existing.push_back(Rule{*check.rule, parsed.enabled, 0, std::nullopt, {}});
    accepted.emplace_back(std::move(*check.rule), parsed.enabled);
  }
  // add_all runs even when nothing was accepted. `imported` counts the rows it stored.
  result.imported = static_cast<std::int64_t>(store.add_all(std::move(accepted)).size());
  // Rows beyond the limit are not read. One error is reported at the first row that was cut.
  if (read.records.size() > kMaxImportRows + 1) {
    result.errors.push_back({kMaxImportRows + 2, "too_many_rows"});
  }
  return result;
}

}  // namespace veskor::backend::rules
