/*
 * Keeps the user's detection rules in the `rules` table, with each term sealed by the key service
 * under a context built from the rule's id. Reads collect rows under a session, close it, and only
 * then open the terms in opened(), because the key service reads the database itself. Rows still
 * holding a clear term are sealed on the way. Writes seal first and open the session afterwards.
 * Hit counts are added either in a transaction of their own or in one the caller holds.
 */
#include "rules/rule_store.hpp"

#include <algorithm>

#include "documents/sealing.hpp"
#include "util/random_id.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::rules {

// A row as read: the term still sealed (or clear, from before terms were
// sealed). Opening waits until the database session is closed.
struct StoredRule {
  Rule rule;
  // Empty when term_sealed is NULL; the clear term is then in `rule.rule.term`.
  std::optional<std::vector<unsigned char>> sealed_term;
};

namespace {

using Json = nlohmann::ordered_json;

// Column order is fixed by the indices in read_rule: 0 to 11 are the rule fields, 12 is the sealed
// blob.
constexpr const char* kSelectRule =
    "SELECT id, term, kind, pii_type, case_sensitive, whole_word, rule_type, label, enabled,"
    " hit_count, last_hit_at, created_at, term_sealed FROM rules";

// What a sealed term is bound to: its rule.
std::string term_context(std::string_view id) { return "rule-term:" + std::string(id); }

// NULL gives nothing, which keeps an absent value apart from empty text.
std::optional<std::string> optional_text(const storage::Statement& row, int column) {
  if (row.column_is_null(column)) return std::nullopt;
  return row.column_text(column);
}

StoredRule read_rule(const storage::Statement& row) {
  StoredRule stored;
  Rule& r = stored.rule;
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
  // When a blob is present, column 1 holds '' as written by insert_rule, and opened() replaces it.
  if (!row.column_is_null(12)) stored.sealed_term = row.column_blob(12);
  return stored;
}

Json text_or_null(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// created_at is left out of the record.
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

// Each sealed term is opened with the context of its own row's id, the same context used when
// sealing. When open_or_throw throws, the whole read fails. Clear terms are collected and sealed
// only after the loop, and the returned rules carry clear text in both cases.
std::vector<Rule> RuleStore::opened(std::vector<StoredRule> stored) {
  // The key service reads the database itself: terms are opened (and clear
  // ones sealed) with no session held.
  std::vector<Rule> rules;
  std::vector<std::pair<std::string, std::string>> clear;
  rules.reserve(stored.size());
  for (StoredRule& row : stored) {
    if (row.sealed_term) {
      row.rule.rule.term = documents::open_or_throw(keys_, *row.sealed_term, term_context(row.rule.rule.id));
    } else {
      clear.emplace_back(row.rule.rule.id, row.rule.rule.term);
    }
    rules.push_back(std::move(row.rule));
  }
  // seal_clear_terms opens its own session, which is why this method must run without one held.
  if (!clear.empty()) seal_clear_terms(clear);
  return rules;
}

std::vector<Rule> RuleStore::list() {
  std::vector<StoredRule> stored;
  {
    auto session = database_.session();
    // Ordering by rowid gives the order in which the rules were inserted.
    storage::Statement query = session.connection().prepare(std::string(kSelectRule) + " ORDER BY rowid");
    while (query.step()) stored.push_back(read_rule(query));
  }
  return opened(std::move(stored));
}

// Every term is sealed before the session opens, and all updates then run in one transaction.
// Setting term to '' removes the clear text from the row.
void RuleStore::seal_clear_terms(const std::vector<std::pair<std::string, std::string>>& clear) {
  std::vector<std::pair<std::string, security::Sealed>> sealed;
  for (const auto& [id, term] : clear) sealed.emplace_back(id, documents::seal_or_throw(keys_, term, term_context(id)));
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  for (const auto& [id, blob] : sealed) {
    // Only a row whose term is still the clear one read above.
    session.connection()
        .prepare("UPDATE rules SET term = '', term_sealed = ?2 WHERE id = ?1 AND term_sealed IS NULL")
        .bind(1, id)
        .bind_blob(2, std::span<const unsigned char>(blob))
        .run();
  }
  transaction.commit();
}

// The session block closes before opened() runs. front() is valid because `stored` then holds
// exactly one row.
std::optional<Rule> RuleStore::get(std::string_view id) {
  std::vector<StoredRule> stored;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(std::string(kSelectRule) + " WHERE id = ?1");
    query.bind(1, id);
    if (query.step()) stored.push_back(read_rule(query));
  }
  if (stored.empty()) return std::nullopt;
  return std::move(opened(std::move(stored)).front());
}

// Goes through list(), so terms are opened and the order is the order in which the rules were
// added.
std::vector<detection::UserRule> RuleStore::enabled_rules() {
  std::vector<detection::UserRule> out;
  for (Rule& r : list()) {
    if (r.enabled) out.push_back(std::move(r.rule));
  }
  return out;
}

namespace {

// A rule ready to store: its id made and its term sealed (which needs the
// key service, so before any session is opened).
struct NewRow {
  Rule rule;
  security::Sealed sealed_term;
};

// The id is made before sealing because the sealing context includes it. created_at is ISO 8601
// text, unlike the epoch seconds used for projects.
NewRow prepare_rule(security::StorageKeyService& keys, detection::UserRule rule, bool enabled) {
  NewRow row;
  rule.id = util::random_uuid();
  row.sealed_term = documents::seal_or_throw(keys, rule.term, term_context(rule.id));
  row.rule.rule = std::move(rule);
  row.rule.enabled = enabled;
  row.rule.created_at = util::now_iso8601();
  return row;
}

Rule insert_rule(storage::Connection& connection, NewRow row) {
  Rule& r = row.rule;
  storage::Statement insert = connection.prepare(
      "INSERT INTO rules (id, term, kind, pii_type, case_sensitive, whole_word, rule_type, label,"
      " enabled, created_at, term_sealed) VALUES (?1, '', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?2)");
  // The blob goes to parameter ?2, which the statement places in the last column; the term column
  // gets the literal ''. Booleans are stored as 0 or 1.
  insert.bind(1, r.rule.id).bind_blob(2, std::span<const unsigned char>(row.sealed_term)).bind(3, r.rule.kind);
  if (r.rule.pii_type) insert.bind(4, *r.rule.pii_type); else insert.bind_null(4);
  insert.bind(5, std::int64_t{r.rule.case_sensitive}).bind(6, std::int64_t{r.rule.whole_word});
  insert.bind(7, r.rule.rule_type);
  if (r.rule.label) insert.bind(8, *r.rule.label); else insert.bind_null(8);
  insert.bind(9, std::int64_t{r.enabled}).bind(10, r.created_at);
  insert.run();
  return std::move(row.rule);
}

}  // namespace

// A single insert with no explicit transaction; the term is already sealed before the session
// opens.
Rule RuleStore::add(detection::UserRule rule, bool enabled) {
  NewRow row = prepare_rule(keys_, std::move(rule), enabled);
  auto session = database_.session();
  return insert_rule(session.connection(), std::move(row));
}

std::vector<Rule> RuleStore::add_all(std::vector<std::pair<detection::UserRule, bool>> rules) {
  std::vector<NewRow> rows;
  rows.reserve(rules.size());
  // All sealing happens first; if any term throws, nothing has been written yet.
  for (auto& [rule, enabled] : rules) rows.push_back(prepare_rule(keys_, std::move(rule), enabled));
  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  std::vector<Rule> added;
  for (NewRow& row : rows) added.push_back(insert_rule(session.connection(), std::move(row)));
  transaction.commit();
  return added;
}

// get() runs after this session closes and answers nothing when no rule has the id.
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
  // True only when a row with this id existed.
  return session.connection().changes() > 0;
}

// Every rule gets the same timestamp. Zero counts are skipped so a rule that did not match is not
// stamped, and ids without a row update nothing.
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

// All rules are switched off first, then each named one on. changes() of 0 marks an unknown id.
// The find keeps repeats out of the result: ["a","x","x"] with x unknown gives ["x"].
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
  // `WHERE enabled = 1` limits changes() to the rules that were on.
  session.connection().prepare("UPDATE rules SET enabled = 0 WHERE enabled = 1").run();
  return session.connection().changes();
}

// Sorting makes the same set of ids in any order give the same text: rules b and a give "a,b". No
// rules gives "".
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
