/*
 * Keeps a project's label overrides in the entity_label_overrides table, with each surface sealed
 * under a context of project and override id, and type and label in plain columns. One mutex
 * serialises list, upsert and remove. upsert lists under that same lock, so its duplicate and
 * limit checks see no insert made meanwhile through this store. Listing reads every row first and
 * opens the surfaces only after the query's session has ended.
 */
#include "anonymization/label_overrides.hpp"

#include <ctime>

#include "anonymization/surface.hpp"
#include "util/random_id.hpp"

namespace veskor::backend::anonymization {
namespace {

// Sealing and opening both build this string, so a surface is opened with exactly the context it
// was sealed with.
std::string seal_context(const std::string& project_id, const std::string& override_id) {
  return "entity_label_overrides.surface:" + project_id + ":" + override_id;
}

// A row as read from the table, its surface still sealed until the query's session is closed.
struct Row {
  std::string id;
  std::string pii_type;
  std::vector<unsigned char> sealed;
  std::string label;
};

}  // namespace

// The public entry point; list_locked expects its caller to hold mutex_ already.
std::variant<std::vector<LabelOverride>, security::KeyProblem> LabelOverrideStore::list(
    const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return list_locked(project_id);
}

std::variant<std::vector<LabelOverride>, security::KeyProblem> LabelOverrideStore::list_locked(
    const std::string& project_id) {
  std::vector<Row> rows;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(
        "SELECT id, pii_type, surface_sealed, label FROM entity_label_overrides"
        " WHERE project_id = ?1 ORDER BY created_at, rowid");
    query.bind(1, project_id);
    while (query.step()) {
      rows.push_back(Row{query.column_text(0), query.column_text(1), query.column_blob(2),
                         query.column_text(3)});
    }
  }
  // Opening takes the database again for the key check, so only after the query.
  std::vector<LabelOverride> overrides;
  // A single surface that cannot be opened fails the whole list with its KeyProblem; no partial
  // list is returned.
  for (Row& row : rows) {
    auto surface = keys_.open_text(row.sealed, seal_context(project_id, row.id));
    if (auto* problem = std::get_if<security::KeyProblem>(&surface)) return *problem;
    overrides.push_back(LabelOverride{std::move(row.id), std::move(row.pii_type),
                                      std::move(std::get<std::string>(surface)),
                                      std::move(row.label)});
  }
  // Ordered by creation time with ties broken by rowid, which decides which override
  // find_override's first-wins rule picks.
  return overrides;
}

std::variant<LabelOverride, LabelOverrideStore::LimitReached, security::KeyProblem>
LabelOverrideStore::upsert(const std::string& project_id, const std::string& pii_type,
                           const std::string& surface, const std::string& label) {
  std::lock_guard lock(mutex_);
  auto listed = list_locked(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&listed)) return *problem;
  const auto& overrides = std::get<std::vector<LabelOverride>>(listed);

  // The match is by type and normalised surface, so a surface differing only in what normalisation
  // folds updates the existing override. Its id and stored sealed surface stay; only the label
  // changes.
  if (const LabelOverride* existing = find_override(overrides, pii_type, surface)) {
    LabelOverride changed = *existing;
    changed.label = label;
    auto session = database_.session();
    session.connection()
        .prepare("UPDATE entity_label_overrides SET label = ?1 WHERE project_id = ?2 AND id = ?3")
        .bind(1, label)
        .bind(2, project_id)
        .bind(3, changed.id)
        .run();
    return changed;
  }
  // Only new overrides count against the limit: with limit_ 3 and three stored, relabelling one
  // still succeeds, but a fourth is refused.
  if (overrides.size() >= limit_) return LimitReached{};

  // The id is made before sealing because it is part of the seal context.
  LabelOverride made{util::random_uuid(), pii_type, surface, label};
  auto sealed = keys_.seal_text(surface, seal_context(project_id, made.id));
  if (auto* problem = std::get_if<security::KeyProblem>(&sealed)) return *problem;
  auto session = database_.session();
  // created_at holds seconds since the epoch from std::time.
  session.connection()
      .prepare(
          "INSERT INTO entity_label_overrides"
          " (project_id, id, pii_type, surface_sealed, label, created_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind(1, project_id)
      .bind(2, made.id)
      .bind(3, pii_type)
      .bind_blob(4, std::get<security::Sealed>(sealed))
      .bind(5, label)
      .bind(6, static_cast<std::int64_t>(std::time(nullptr)))
      .run();
  return made;
}

bool LabelOverrideStore::remove(const std::string& project_id, const std::string& override_id) {
  std::lock_guard lock(mutex_);
  auto session = database_.session();
  session.connection()
      .prepare("DELETE FROM entity_label_overrides WHERE project_id = ?1 AND id = ?2")
      .bind(1, project_id)
      .bind(2, override_id)
      .run();
  // changes() counts the rows this DELETE removed; an id belonging to another project matches no
  // row, so the answer is false.
  return session.connection().changes() > 0;
}

}  // namespace veskor::backend::anonymization
