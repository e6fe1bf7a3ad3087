// HTTP routes of the restorability check, the deletion of all data and the
// destruction of a project's mapping.
#include "api/data_protection.hpp"

#include "api/answers.hpp"
#include "api/mapping.hpp"
#include "api/projects.hpp"
#include "api/security.hpp"
#include "export/export_types.hpp"
#include "security/data_wipe.hpp"
#include "security/mapping_destruction.hpp"
#include "security/restorability_check.hpp"
#include "server/errors.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::api {

// Each handler captures `services` by reference, so the Services object must outlive every request
// the server handles.
void register_data_protection_routes(httplib::Server& server, Services& services) {
  server.Get("/api/anonymization/restorability-check",
             [&services](const httplib::Request&, httplib::Response& res) {
               // The key state is checked before the check runs, so a missing storage key answers
               // KEY_RECOVERY_REQUIRED rather than running a check over data that cannot be
               // opened.
               if (services.storage_key().key_recovery_needed()) {
                 return send_key_problem(res, security::KeyProblem::KeyRecoveryRequired);
               }
               send_json(res, 200,
                         security::to_json(security::check_restorability(
                             services.database(), services.storage_key(), services.anonymization(),
                             services.deanonymization())));
             });

  server.Post("/api/security/delete-all-data",
              [&services](const httplib::Request&, httplib::Response& res) {
                auto problem = security::delete_all_data(
                    services.database(), services.storage_key(), services.crash_reports(),
                    services.projects(), services.processing_log());
                // Opened mappings are forgotten before the problem is looked at, so the cache is
                // dropped even when delete_all_data reports a key problem.
                services.anonymization().forget_opened_mappings();
                // A returned problem changes only the answer to the key error; the deletion above
                // has already run either way.
                if (problem) return send_key_problem(res, *problem);
                send_json(res, 200, {{"deleted", true}});
              });

  server.Post(R"(/api/projects/([^/]+)/mapping/destroy)",
              [&services](const httplib::Request& req, httplib::Response& res) {
                const std::string id = req.matches[1];
                auto project = services.projects().get(id);
                if (!project) {
                  return send_error(res, 404, kErrorProjectNotFound, "The project does not exist.",
                                    {{"project_id", id}});
                }
                // The project is looked up first because destroy_mapping takes its name as well as
                // its id.
                auto done = security::destroy_mapping(services.database(),
                                                      services.processing_log(), id, project->name);
                // Opened mappings are forgotten whether or not a mapping existed, so this also
                // happens before the 404 below.
                services.anonymization().forget_opened_mappings();
                // An empty result is read as the project having no mapping.
                if (!done) {
                  return send_error(res, 404, kErrorMappingNotFound, "The project has no mapping.",
                                    {{"project_id", id}});
                }
                send_json(res, 200,
                          {{"placeholders_destroyed", done->placeholders_destroyed},
                           {"affected_documents", done->affected_documents},
                           {"destroyed_at", done->destroyed_at}});
              });

  server.Get(R"(/api/projects/([^/]+)/mapping/destruction-certificate)",
             [&services](const httplib::Request& req, httplib::Response& res) {
               const std::string id = req.matches[1];
               // Only the exact value "de" selects German; a missing parameter, "DE" or "fr" all
               // give "en".
               const std::string language = req.get_param_value("lang") == "de" ? "de" : "en";
               std::optional<std::string> pdf;
               // An ExportFailure while building the PDF becomes a 500 that carries the failure's
               // own code.
               try {
                 pdf = security::destruction_certificate(services.processing_log(), id, language,
                                                         util::now_iso8601());
               } catch (const exporting::ExportFailure& e) {
                 return send_error(res, 500, e.code(), "Certificate download failed.");
               }
               // An empty optional means the processing log holds no destruction for this id; the
               // project itself is not required to exist.
               if (!pdf) {
                 return send_error(res, 404, kErrorDestructionRecordNotFound,
                                   "No destruction record exists for this project.",
                                   {{"project_id", id}});
               }
               // The download is logged only after a certificate was produced; the name is filled
               // in only while the project still exists, so a certificate for a deleted project is
               // logged without one.
               processing_log::LogEntry record;
               record.operation = "certificate_generated";
               record.project_id = id;
               if (auto project = services.projects().get(id)) record.project_name = project->name;
               services.processing_log().record(std::move(record));
               res.status = 200;
               // The attachment disposition with a fixed filename asks the browser to save the PDF
               // rather than show it.
               res.set_header("Content-Disposition",
                              "attachment; filename=\"destruction-certificate.pdf\"");
               res.set_content(std::move(*pdf), "application/pdf");
             });
}

}  // namespace veskor::backend::api
