/*
 * Builds the API's route table: an install function that registers every route group on a given
 * server, each with the services it needs taken from Services. It also sets the exception answerer
 * and the one body path outside /api. The install lambda captures `services` by reference and
 * looks up the services only when it runs, so the Services object must still be alive at that
 * point. Registration order can matter, because cpp-httplib tries the handlers of one method in
 * the order they were added and the first matching pattern wins.
 */
#include "api/routes.hpp"

#include "api/anonymization.hpp"
#include "api/answers.hpp"
#include "api/batches.hpp"
#include "api/crash_reports.hpp"
#include "api/data_protection.hpp"
#include "api/deanonymization.hpp"
#include "api/detection_runs.hpp"
#include "api/detections.hpp"
#include "api/documents.hpp"
#include "api/export.hpp"
#include "api/health.hpp"
#include "api/integration.hpp"
#include "api/mapping.hpp"
#include "api/models.hpp"
#include "api/processing_log.hpp"
#include "api/profiles.hpp"
#include "api/projects.hpp"
#include "api/readiness.hpp"
#include "api/residual_risk.hpp"
#include "api/rules.hpp"
#include "api/security.hpp"
#include "api/settings.hpp"

namespace veskor::backend::api {

ApiRoutes routes(Services& services) {
  ApiRoutes table;
  table.install = [&services](httplib::Server& server) {
    Services& s = services;
    register_health_routes(server);
    register_readiness_routes(server);
    register_settings_routes(server, s.settings());
    register_models_routes(server, s.data_dir());
    register_security_routes(server, s.storage_key());
    register_projects_routes(server, s.projects(), s.documents(), s.storage_key(), s.anonymization(),
                             s.processing_log());
    // The detection routes before the document routes, as they always were.
    register_detections_routes(server, s.documents(), s.detections());
    // The document routes also get the batch store, through the batch service.
    register_documents_routes(server, s.documents(), s.projects(), s.storage_key(), s.processing_log(),
                              &s.batches().store());
    register_mapping_routes(server, s.projects(), s.anonymization());
    register_anonymization_routes(server, s.anonymization());
    register_detection_runs_routes(server, s.detection_runs());
    register_rules_routes(server, s.rules());
    register_profiles_routes(server, s.profiles(), s.rules(), s.settings());
    register_residual_risk_routes(server, s.documents(), s.detections());
    register_export_routes(server, s.documents(), s.anonymization());
    register_crash_report_routes(server, s.crash_reports(), s.settings());
    register_deanonymization_routes(server, s.projects(), s.deanonymization());
    register_batch_routes(server, s.projects(), s.batches());
    register_integration_routes(server, s.documents(), s.storage_key());
    // The data protection routes take the whole Services rather than single stores.
    register_data_protection_routes(server, s);
    register_processing_log_routes(server, s.processing_log(), s.projects());
  };
  // Exceptions that escape a handler are turned into answers by answer_exception.
  table.answer_exception = answer_exception;
  // The integration documents path lies outside /api but is listed here among the paths that carry
  // a request body.
  table.body_paths_outside_api = {kIntegrationDocumentsPath};
  return table;
}

}  // namespace veskor::backend::api
