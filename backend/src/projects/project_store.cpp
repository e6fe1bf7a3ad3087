/*
 * Keeps projects in the `projects` table and reads each one through a single shared SELECT that
 * also counts its documents and checks whether it has a mapping with entries. Every method opens
 * its own database session, and rename() closes its session before get() opens another. remove()
 * does three things in one transaction: it checks that the row exists, runs the caller's extra
 * writes, and deletes the row. The log truncation comes only after the commit. The "default"
 * project is created with INSERT OR IGNORE and is never passed to a delete.
 */
#include "projects/project_store.hpp"

#include <ctime>

#include "storage/after_deletion.hpp"
#include "util/random_id.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::projects {
namespace {

// A project has a mapping once anonymizing gave it at least one entry.
constexpr const char* kSelectProject =
    "SELECT id, name, mapping_destroyed_at,"
    " (SELECT COUNT(*) FROM documents WHERE documents.project_id = projects.id),"
    " EXISTS (SELECT 1 FROM project_mappings m WHERE m.project_id = projects.id AND m.entry_count > 0)"
    " FROM projects";

// Column indices follow the order of kSelectProject: 0 id, 1 name, 2 destruction time, 3 document
// count, 4 the EXISTS flag. A NULL in column 2 leaves mapping_destroyed_at empty, and the EXISTS
// result arrives as 0 or 1.
Project read_project(const storage::Statement& row) {
  Project project;
  project.id = row.column_text(0);
  project.name = row.column_text(1);
  if (!row.column_is_null(2)) project.mapping_destroyed_at = row.column_text(2);
  project.document_count = row.column_int64(3);
  project.has_mapping = row.column_int64(4) != 0;
  return project;
}

// Whole seconds since the epoch, stored as created_at. list() sorts by this value and falls back
// to rowid for projects created in the same second.
std::int64_t now_secs() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

// mapping_destroyed_at is set after the initializer list so that an absent value becomes JSON
// null. Because ordered_json keeps insertion order, it comes out as the last key.
nlohmann::ordered_json to_json(const Project& project) {
  nlohmann::ordered_json record = {{"id", project.id},
                                   {"name", project.name},
                                   {"document_count", project.document_count},
                                   {"has_mapping", project.has_mapping}};
  record["mapping_destroyed_at"] = project.mapping_destroyed_at
                                       ? nlohmann::ordered_json(*project.mapping_destroyed_at)
                                       : nlohmann::ordered_json(nullptr);
  return record;
}

// Trimming happens before the other checks, so "  " counts as empty. The length is counted in
// UTF-8 characters rather than bytes: 200 characters of "ä" take 400 bytes and still pass. A
// number or null is refused before any trimming. On success, `error` stays empty.
NameCheck check_project_name(const nlohmann::json& value) {
  if (!value.is_string()) return {std::nullopt, "`name` must be text."};
  const std::string name(util::trim_unicode_whitespace(value.get<std::string>()));
  if (name.empty()) return {std::nullopt, "`name` must not be empty."};
  if (util::utf8_length(name) > kMaxNameChars) {
    return {std::nullopt,
            "`name` must be at most " + std::to_string(kMaxNameChars) + " characters."};
  }
  return {name, {}};
}

// OR IGNORE turns the insert into a no-op when it conflicts with an existing row, so calling this
// again does not fail.
void ProjectStore::ensure_default_project() {
  auto session = database_.session();
  session.connection()
      .prepare("INSERT OR IGNORE INTO projects (id, name, created_at) VALUES (?1, ?2, ?3)")
      .bind(1, std::string_view(kDefaultProjectId))
      .bind(2, std::string_view(kDefaultProjectName))
      .bind(3, now_secs())
      .run();
}

std::vector<Project> ProjectStore::list() {
  auto session = database_.session();
  // `id <> ?1` is 0 for "default" and 1 for every other id, so the default project sorts first.
  // For example, rows default, b (created at 100) and a (created at 50) come back as default, a,
  // b.
  storage::Statement query = session.connection().prepare(std::string(kSelectProject) +
                                                          " ORDER BY id <> ?1, created_at, rowid");
  query.bind(1, std::string_view(kDefaultProjectId));
  std::vector<Project> projects;
  while (query.step()) projects.push_back(read_project(query));
  return projects;
}

// Returns nothing when no row has this id; the document count and mapping flag are computed fresh
// on every call.
std::optional<Project> ProjectStore::get(std::string_view id) {
  auto session = database_.session();
  storage::Statement query =
      session.connection().prepare(std::string(kSelectProject) + " WHERE id = ?1");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return read_project(query);
}

std::optional<std::string> ProjectStore::name_of(std::string_view id) {
  auto session = database_.session();
  storage::Statement query = session.connection().prepare("SELECT name FROM projects WHERE id = ?1");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  return query.column_text(0);
}

// The id is a new random UUID. The returned Project is built in memory, not read back, so
// document_count keeps 0 and has_mapping false, matching a project with no documents.
Project ProjectStore::create(const std::string& name) {
  Project project;
  project.id = util::random_uuid();
  project.name = name;
  auto session = database_.session();
  session.connection()
      .prepare("INSERT INTO projects (id, name, created_at) VALUES (?1, ?2, ?3)")
      .bind(1, project.id)
      .bind(2, project.name)
      .bind(3, now_secs())
      .run();
  return project;
}

std::optional<Project> ProjectStore::rename(std::string_view id, const std::string& name) {
  {
    // This session lives in its own block so that it is closed before get() opens a new one.
    // changes() of 0 means no row had this id.
    auto session = database_.session();
    session.connection()
        .prepare("UPDATE projects SET name = ?1 WHERE id = ?2")
        .bind(1, name)
        .bind(2, id)
        .run();
    if (session.connection().changes() == 0) return std::nullopt;
  }
  return get(id);
}

// The project's documents, their detections and whatever else refers to
// them go with it (foreign keys with ON DELETE CASCADE).
ProjectStore::Removal ProjectStore::remove(std::string_view id, const AlongWithRemoval& along) {
  // The default project is refused before the database is touched.
  if (id == kDefaultProjectId) return Removal::Protected;
  auto session = database_.session();
  // The existence check, the caller's writes and the delete run in one transaction, so they all
  // see the same row.
  storage::Transaction transaction(session.connection());
  {
    storage::Statement exists = session.connection().prepare("SELECT 1 FROM projects WHERE id = ?1");
    exists.bind(1, id);
    if (!exists.step()) return Removal::NotFound;
  }
  // This runs while the project row and its documents still exist, before the cascade removes
  // them.
  if (along) along(session.connection());
  session.connection().prepare("DELETE FROM projects WHERE id = ?1").bind(1, id).run();
  transaction.commit();
  // Runs after the commit, outside the transaction.
  storage::truncate_log_after_deletion(session.connection());
  return Removal::Removed;
}

}  // namespace veskor::backend::projects
