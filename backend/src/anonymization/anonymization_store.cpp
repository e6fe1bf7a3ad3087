/*
 * Keeps the sealed project mappings and sealed document results in two tables, with one row per
 * project and one row per document. Each value is sealed and opened with a context string naming
 * its table and id, and the same context has to be used both ways. Opened mappings are cached in
 * opened_, keyed by project id together with the sealed bytes and the key check. A save therefore
 * drops the project's cached copy, and a read with a different stored value or key misses the
 * cache. save seals the mapping and the result first, then writes both rows in one transaction.
 */
#include "anonymization/anonymization_store.hpp"

#include <ctime>

#include "log.hpp"

namespace veskor::backend::anonymization {
namespace {

// The context ties a sealed mapping to its project id; opening it needs the same string.
std::string mapping_context(const std::string& project_id) {
  return "project_mappings.sealed:" + project_id;
}

std::string result_context(const std::string& document_id) {
  return "anonymized_results.sealed:" + document_id;
}

std::int64_t now_secs() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Parses what a sealed value held; a value this program wrote always parses,
// so a failure means damaged data, reported like a value that does not open.
template <typename Parse>
auto parse_opened(const std::string& text, Parse parse)
    -> std::variant<decltype(parse(nlohmann::json())), security::KeyProblem> {
  // Only JSON exceptions are turned into Unreadable. The parse function's own exceptions of that
  // family are caught as well.
  try {
    return parse(nlohmann::json::parse(text));
  } catch (const nlohmann::json::exception& e) {
    log_line(std::string("a stored anonymization value is damaged: ") + e.what());
    return security::KeyProblem::Unreadable;
  }
}

// Upsert on document_id: a new result replaces the document's row, including its project_id and
// created_at.
void write_result(storage::Connection& connection, const std::string& project_id, const std::string& document_id,
                  const security::Sealed& sealed) {
  connection
      .prepare(
          "INSERT INTO anonymized_results (document_id, project_id, sealed, created_at)"
          " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (document_id) DO UPDATE SET"
          " project_id = excluded.project_id, sealed = excluded.sealed,"
          " created_at = excluded.created_at")
      .bind(1, document_id)
      .bind(2, project_id)
      .bind_blob(3, sealed)
      .bind(4, now_secs())
      .run();
}

}  // namespace

std::variant<ProjectMapping, security::KeyProblem> AnonymizationStore::mapping(
    const std::string& project_id) {
  // The copy made here is the caller's to change; the cached shared one stays untouched.
  auto shared = shared_mapping(project_id);
  if (auto* problem = std::get_if<security::KeyProblem>(&shared)) return *problem;
  return *std::get<std::shared_ptr<const ProjectMapping>>(shared);
}

std::variant<std::shared_ptr<const ProjectMapping>, security::KeyProblem> AnonymizationStore::shared_mapping(
    const std::string& project_id) {
  std::optional<std::vector<unsigned char>> sealed;
  {
    // The session is scoped so that it is released before any key work or parsing starts.
    auto session = database_.session();
    storage::Statement query =
        session.connection().prepare("SELECT sealed FROM project_mappings WHERE project_id = ?1");
    query.bind(1, project_id);
    if (query.step()) sealed = query.column_blob(0);
  }
  // With no stored row, any cached copy is dropped and a fresh empty mapping is answered, so a
  // deleted mapping is never served from memory.
  if (!sealed) {
    opened_.forget(project_id);
    return std::make_shared<const ProjectMapping>();
  }
  // The key check takes part in the cache lookup, so a copy opened under another key is not
  // reused.
  auto key_check = keys_.opening_key_check();
  if (auto* problem = std::get_if<security::KeyProblem>(&key_check)) return *problem;
  auto& check = std::get<std::vector<unsigned char>>(key_check);
  if (auto kept = opened_.find(project_id, *sealed, check)) return kept;

  auto opened = keys_.open_text(*sealed, mapping_context(project_id));
  if (auto* problem = std::get_if<security::KeyProblem>(&opened)) return *problem;
  auto parsed = parse_opened(std::get<std::string>(opened), mapping_from_storage_json);
  if (auto* problem = std::get_if<security::KeyProblem>(&parsed)) return *problem;
  auto mapping = std::make_shared<const ProjectMapping>(std::move(std::get<ProjectMapping>(parsed)));
  // The sealed bytes are kept with the cached mapping so the next lookup can tell whether the
  // stored value changed.
  opened_.put(project_id, std::move(*sealed), std::move(check), mapping);
  return mapping;
}

std::int64_t AnonymizationStore::entry_count(const std::string& project_id) {
  auto session = database_.session();
  storage::Statement query = session.connection().prepare(
      "SELECT entry_count FROM project_mappings WHERE project_id = ?1");
  query.bind(1, project_id);
  // Answers 0 when the project has no row; the count was written by save.
  return query.step() ? query.column_int64(0) : 0;
}

std::variant<std::optional<AnonymizationStore::StoredRecord>, security::KeyProblem>
AnonymizationStore::result(const std::string& document_id) {
  std::string project_id;
  std::optional<std::vector<unsigned char>> sealed;
  {
    auto session = database_.session();
    storage::Statement query = session.connection().prepare(
        "SELECT project_id, sealed FROM anonymized_results WHERE document_id = ?1");
    query.bind(1, document_id);
    if (query.step()) {
      project_id = query.column_text(0);
      sealed = query.column_blob(1);
    }
  }
  // No row is an empty optional, not a problem; the caller decides what that means.
  if (!sealed) return std::optional<StoredRecord>();
  auto opened = keys_.open_text(*sealed, result_context(document_id));
  if (auto* problem = std::get_if<security::KeyProblem>(&opened)) return *problem;
  auto parsed = parse_opened(std::get<std::string>(opened), result_from_storage_json);
  if (auto* problem = std::get_if<security::KeyProblem>(&parsed)) return *problem;
  return std::optional<StoredRecord>(
      StoredRecord{std::move(project_id), std::move(std::get<ResultRecord>(parsed))});
}

// Both values are sealed before the session opens, so a key problem returns without touching the
// database.
std::optional<security::KeyProblem> AnonymizationStore::save(const std::string& project_id,
                                                             const ProjectMapping& mapping,
                                                             const std::string& document_id,
                                                             const ResultRecord& record) {
  auto sealed_mapping =
      keys_.seal_text(to_storage_json(mapping).dump(), mapping_context(project_id));
  if (auto* problem = std::get_if<security::KeyProblem>(&sealed_mapping)) return *problem;
  auto sealed_result = keys_.seal_text(to_storage_json(record).dump(), result_context(document_id));
  if (auto* problem = std::get_if<security::KeyProblem>(&sealed_result)) return *problem;

  auto session = database_.session();
  storage::Transaction transaction(session.connection());
  // entry_count stores entries.size(), so superseded entries are counted too.
  session.connection()
      .prepare(
          "INSERT INTO project_mappings (project_id, sealed, entry_count, updated_at)"
          " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (project_id) DO UPDATE SET"
          " sealed = excluded.sealed, entry_count = excluded.entry_count,"
          " updated_at = excluded.updated_at")
      .bind(1, project_id)
      .bind_blob(2, std::get<security::Sealed>(sealed_mapping))
      .bind(3, static_cast<std::int64_t>(mapping.entries.size()))
      .bind(4, now_secs())
      .run();
  write_result(session.connection(), project_id, document_id, std::get<security::Sealed>(sealed_result));
  // The mapping row and the result row commit together.
  transaction.commit();
  // The cache is dropped only after the commit, so the next read opens the new stored value.
  opened_.forget(project_id);
  return std::nullopt;
}

std::optional<security::KeyProblem> AnonymizationStore::save_result(const std::string& project_id,
                                                                    const std::string& document_id,
                                                                    const ResultRecord& record) {
  // Writes only the result row; the cached mapping stays valid because its stored bytes did not
  // change.
  auto sealed_result = keys_.seal_text(to_storage_json(record).dump(), result_context(document_id));
  if (auto* problem = std::get_if<security::KeyProblem>(&sealed_result)) return *problem;
  auto session = database_.session();
  write_result(session.connection(), project_id, document_id, std::get<security::Sealed>(sealed_result));
  return std::nullopt;
}

void AnonymizationStore::forget_result(const std::string& document_id) {
  auto session = database_.session();
  session.connection()
      .prepare("DELETE FROM anonymized_results WHERE document_id = ?1")
      .bind(1, document_id)
      .run();
}

}  // namespace veskor::backend::anonymization
