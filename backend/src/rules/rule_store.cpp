#include "rules/rule_store.hpp"

#include <algorithm>

#include "util/random_id.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::rules {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSelectRule =
    "SELECT id, term, kind, pii_type, case_sensitive, whole_word, rule_type, label, enabled,"
    " hit_count, last_hit_at, created_at FROM rules";

std::optional<std::string> optional_text(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_text(column);
}

Rule read_rule(const storage::Statement& row) {
  Rule r;
  r.rule.id = row.column_text(0);
  r.rule.term = row.column_text(1);
  r.rule.kind = row.column_text(2);
  r.rule.pii_type = optional_text(row, 3);
  r.rule.case_sensitive = row.column_int64(4) != 0;
  r.rule.whole_word = row.column_int64(5) != 0;
  r.rule.rule_type = row.column_text(6);
  r.rule.label = optional_text(row, 7);
  r.enabled = row.column_int64(8) != 0;
  r.hit_count = row.column_int64(9);
  r.last_hit_at = optional_text(row, 10);
  r.created_at = row.column_text(11);
  return r;
}

Json text_or_null(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json to_json(const Rule& r) {
  return {{"id", r.rule.id},
          {"term", r.rule.term},
          {"kind", r.rule.kind},
          {"pii_type", text_or_null(r.rule.pii_type)},
          {"case_sensitive", r.rule.case_sensitive},
          {"whole_word", r.rule.whole_word},
          {"rule_type", r.rule.rule_type},
          {"label", text_or_null(r.rule.label)},
          {"enabled", r.enabled},
          {"hit_count", r.hit_count},
          {"last_hit_at", text_or_null(r.last_hit_at)}};
}

std::vector<Rule> RuleStore::list() {
  auto session = database_.session();
  storage::Statement query = session.connection().prepare(std::string(kSelectRule) + " ORDER BY rowid");
  std::vector<Rule> rules;
  while (query.step()) rules.push_back(read_rule(query));
  return rules;
}

std::optional<Rule> RuleStore::get(std::string_view id) {
  auto session = database_.session();
  storage::Statement query = session.connection().prepare(std::string(kSelectRule) + " WHERE id = ?1");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return read_rule(query);
}

std::vector<detection::UserRule> RuleStore::enabled_rules() {
  std::vector<detection::UserRule> out;
  for (Rule& r : list()) {
    if (r.enabled) out.push_back(std::move(r.rule));
  }
  return out;
}

namespace {

Rule insert_rule(storage::Connection& connection, detection::UserRule rule, bool enabled) {
  Rule r;
  rule.id = util::random_uuid();
  r.rule = std::move(rule);
  r.enabled = enabled;
  r.created_at = util::now_iso8601();
  storage::Statement insert = connection.prepare(
      "INSERT INTO rules (id, term, kind, pii_type, case_sensitive, whole_word, rule_type, label,"
      " enabled, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  insert.bind(1, r.rule.id).bind(2, r.rule.term).bind(3, r.rule.kind);
  if (r.rule.pii_type) insert.bind(4, *r.rule.pii_type); else insert.bind_null(4);
  insert.bind(5, std::int64_t{r.rule.case_sensitive}).bind(6, std::int64_t{r.rule.whole_word});
  insert.bind(7, r.rule.rule_type);
  if (r.rule.label) insert.bind(8, *r.rule.label); else insert.bind_null(8);
  insert.bind(9, std::int64_t{r.enabled}).bind(10, r.created_at);
  insert.run();
  return r;
}

}  // namespace

Rule RuleStore::add(detection::UserRule rule, bool enabled) {
  auto session = database_.session();
  return insert_rule(session.connection(), std::move(rule), enabled);
}

std::vector<Rule> RuleStore::add_all(std::vector<std::pair<detection::UserRule, bool>> rules) {
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  std::vector<Rule> added;
  for (auto& [rule, enabled] : rules) added.push_back(insert_rule(session.connection(), std::move(rule), enabled));
  transaction.commit();
  return added;
}

std::optional<Rule> RuleStore::set_enabled(std::string_view id, bool enabled) {
  {
    auto session = database_.session();
    session.connection()
        .prepare("UPDATE rules SET enabled = ?2 WHERE id = ?1")
        .bind(1, id)
        .bind(2, std::int64_t{enabled})
        .run();
  }
  return get(id);
}

bool RuleStore::remove(std::string_view id) {
  auto session = database_.session();
  session.connection().prepare("DELETE FROM rules WHERE id = ?1").bind(1, id).run();
  return session.connection().changes() > 0;
}

void add_hits(storage::Connection& connection, const std::map<std::string, std::size_t>& hits) {
  const std::string now = util::now_iso8601();
  for (const auto& [id, count] : hits) {
    if (count == 0) continue;
    connection
        .prepare("UPDATE rules SET hit_count = hit_count + ?2, last_hit_at = ?3 WHERE id = ?1")
        .bind(1, id)
        .bind(2, static_cast<std::int64_t>(count))
        .bind(3, now)
        .run();
  }
}

void RuleStore::record_hits(const std::map<std::string, std::size_t>& hits) {
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  add_hits(session.connection(), hits);
  transaction.commit();
}

std::vector<std::string> RuleStore::enable_exactly(const std::vector<std::string>& ids) {
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  session.connection().prepare("UPDATE rules SET enabled = 0").run();
  std::vector<std::string> missing;
  for (const std::string& id : ids) {
    session.connection().prepare("UPDATE rules SET enabled = 1 WHERE id = ?1").bind(1, id).run();
    if (session.connection().changes() == 0 &&
        std::find(missing.begin(), missing.end(), id) == missing.end()) {
      missing.push_back(id);
    }
  }
  transaction.commit();
  return missing;
}

std::int64_t RuleStore::disable_all() {
  auto session = database_.session();
  session.connection().prepare("UPDATE rules SET enabled = 0 WHERE enabled = 1").run();
  return session.connection().changes();
}

std::string rule_signature(const std::vector<detection::UserRule>& rules) {
  std::vector<std::string> ids;
  for (const auto& rule : rules) ids.push_back(rule.id);
  std::sort(ids.begin(), ids.end());
  std::string sig;
  for (const std::string& id : ids) {
    if (!sig.empty()) sig.push_back(',');
    sig += id;
  }
  return sig;
}

}  // namespace veskor::backend::rules
