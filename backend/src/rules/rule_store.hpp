#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "detection/user_rules.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::rules {

// A stored detection rule: the rule itself plus whether it takes part in
// runs and how often it matched.
struct Rule {
  detection::UserRule rule;
  bool enabled = true;
  std::int64_t hit_count = 0;
  std::optional<std::string> last_hit_at;  // ISO 8601 UTC
  std::string created_at;
};

// A rule as read from the database, its term not yet opened.
struct StoredRule;

// The Rule record: `id`, `term`, `kind`, `pii_type`, `case_sensitive`,
// `whole_word`, `rule_type`, `label`, `enabled`, `hit_count`, `last_hit_at`.
nlohmann::ordered_json to_json(const Rule& rule);

// The user's detection rules, in the order they were added. A rule's term
// is stored sealed with the storage key (it is often a client's name);
// reading or adding rules throws documents::SealingError when the key
// cannot be had. Safe for concurrent use.
class RuleStore {
 public:
  RuleStore(storage::Database& database, security::StorageKeyService& keys) : database_(database), keys_(keys) {}

  std::vector<Rule> list();
  std::optional<Rule> get(std::string_view id);
  // The enabled rules, as a detection run uses them.
  std::vector<detection::UserRule> enabled_rules();

  // Stores a rule (its id is made here); answers it.
  Rule add(detection::UserRule rule, bool enabled = true);
  // Stores several rules in one transaction: all of them or none.
  std::vector<Rule> add_all(std::vector<std::pair<detection::UserRule, bool>> rules);
  std::optional<Rule> set_enabled(std::string_view id, bool enabled);
  bool remove(std::string_view id);

  // Adds each run's matches to the rules' counts and stamps the time.
  void record_hits(const std::map<std::string, std::size_t>& hits);

  // Enables exactly the rules named (the others are switched off); answers
  // the named ids that no rule has, in the order given.
  std::vector<std::string> enable_exactly(const std::vector<std::string>& ids);
  // Switches every rule off; answers how many were on.
  std::int64_t disable_all();

 private:
  // The rules of `stored` with their terms opened; rules kept with a clear
  // term from before terms were sealed get sealed. Call with no session held.
  std::vector<Rule> opened(std::vector<StoredRule> stored);
  // Rules kept with a clear term from before terms were sealed get sealed.
  void seal_clear_terms(const std::vector<std::pair<std::string, std::string>>& clear);

  storage::Database& database_;
  security::StorageKeyService& keys_;
};

// The `ruleSig` of a run's inputs: the rule ids sorted as text, joined by ",".
std::string rule_signature(const std::vector<detection::UserRule>& rules);

// record_hits() inside a transaction the caller holds (a detection run's
// commit).
void add_hits(storage::Connection& connection, const std::map<std::string, std::size_t>& hits);

}  // namespace veskor::backend::rules
