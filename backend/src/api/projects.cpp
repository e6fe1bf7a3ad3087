/*
 * Registers the project routes over ProjectStore, with DocumentStore, StorageKeyService,
 * AnonymizationService and ProcessingLog joined in where a route needs them. Create and rename
 * share name_from, which reads and checks the `name` field and sends the 400 itself, so handlers
 * just return on an empty result. Delete first seals older log entries, then removes the project
 * while dropping its document names from the log through the store's connection, and only after a
 * real removal drops the opened mappings held in memory. Listing documents checks project
 * existence before key recovery.
 */
#include "api/projects.hpp"

#include "api/answers.hpp"
#include "api/request_body.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

constexpr const char* kProjectPath = R"(/api/projects/([^/]+))";
// Because `[^/]+` stops at a slash, this path and kProjectPath never match the same URL.
constexpr const char* kProjectDocumentsPath = R"(/api/projects/([^/]+)/documents)";

void send_not_found(httplib::Response& res, const std::string& id) {
  send_error(res, 404, kErrorProjectNotFound, "The project does not exist.", {{"project_id", id}});
}

// The checked `name` of the body; answers the error itself when there is none.
std::optional<std::string> name_from(const httplib::Request& req, httplib::Response& res) {
  auto body = json_object_body(req, res);
  if (!body) return std::nullopt;
  // A missing `name` is checked as JSON null, so check_project_name reports the error rather than
  // this code.
  const auto name = body->find("name");
  const projects::NameCheck check =
      projects::check_project_name(name == body->end() ? nlohmann::json() : *name);
  // On failure check.name is empty, so returning it still signals the caller to stop; the error is
  // already sent.
  if (!check.name) send_error(res, 400, kErrorInvalidProjectName, check.error);
  return check.name;
}

}  // namespace

void register_projects_routes(httplib::Server& server, projects::ProjectStore& projects,
                              documents::DocumentStore& documents, security::StorageKeyService& keys,
                              anonymization::AnonymizationService& anonymization,
                              processing_log::ProcessingLog& log) {
  server.Get("/api/projects", [&projects](const httplib::Request&, httplib::Response& res) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const projects::Project& project : projects.list()) list.push_back(to_json(project));
    send_json(res, 200, list);
  });

  server.Post("/api/projects", [&projects](const httplib::Request& req, httplib::Response& res) {
    auto name = name_from(req, res);
    if (!name) return;
    send_json(res, 201, to_json(projects.create(*name)));
  });

  server.Get(kProjectPath, [&projects](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto project = projects.get(id);
    if (!project) return send_not_found(res, id);
    send_json(res, 200, to_json(*project));
  });

  server.Patch(kProjectPath, [&projects](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto name = name_from(req, res);
    if (!name) return;
    // The name is checked before the id is looked up, so a bad name on an unknown id answers 400,
    // not 404.
    auto project = projects.rename(id, *name);
    if (!project) return send_not_found(res, id);
    send_json(res, 200, to_json(*project));
  });

  server.Delete(kProjectPath, [&projects, &anonymization, &log](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // Entries of older form keep the names in their chain; they are sealed
    // first, so the names can leave them.
    log.seal_legacy_entries();
    // The callback gets the store's storage connection, so the project's document names are
    // removed from the log through the same connection as the project removal.
    const auto removal = projects.remove(id, [&id](storage::Connection& connection) {
      processing_log::ProcessingLog::forget_project_document_names(connection, id);
    });
    switch (removal) {
      case projects::ProjectStore::Removal::Removed:
        // This runs only on Removed. forget_opened_mappings takes no id, so every opened mapping
        // is dropped, not just this project's.
        anonymization.forget_opened_mappings();
        send_json(res, 200, nlohmann::ordered_json{{"id", id}, {"deleted", true}});
        return;
      case projects::ProjectStore::Removal::NotFound:
        send_not_found(res, id);
        return;
      case projects::ProjectStore::Removal::Protected:
        send_error(res, 409, kErrorProjectProtected, "The built-in project cannot be deleted.",
                   {{"project_id", id}});
        return;
    }
  });

  server.Get(kProjectDocumentsPath,
             [&projects, &documents, &keys](const httplib::Request& req, httplib::Response& res) {
               const std::string id = req.matches[1];
               if (!projects.get(id)) return send_not_found(res, id);
               // This comes after the existence check, so an unknown project answers 404 even
               // while key recovery is needed.
               if (keys.key_recovery_needed()) {
                 return send_key_problem(res, security::KeyProblem::KeyRecoveryRequired);
               }
               nlohmann::ordered_json list = nlohmann::ordered_json::array();
               for (const auto& summary : documents.list_by_project(id)) {
                 list.push_back(documents::to_json(summary));
               }
               send_json(res, 200, list);
             });
}

}  // namespace veskor::backend::api
