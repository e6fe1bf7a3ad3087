/*
 * Serves crash reports from the web page. POST checks a frontend report and queues it only with
 * consent, meaning reporting is available and its setting is on. The status route gives the
 * folder's queue count, and the sample route shows example reports for the running version.
 */
#include "api/crash_reports.hpp"

#include <ctime>

#include "crash/crash_report.hpp"
#include "server/errors.hpp"
#include "services.hpp"

namespace veskor::backend::api {
namespace {

std::int64_t now_secs() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

void register_crash_report_routes(httplib::Server& server, crash::ReportFolder& folder,
                                  settings::SettingsService& settings) {
  server.Post("/api/crash-reports", [&folder, &settings](const httplib::Request& req,
                                                         httplib::Response& res) {
    // A body that is not JSON becomes a discarded value rather than an exception and is handed to
    // parse_frontend_report as it is.
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    auto frames = crash::parse_frontend_report(body);
    if (auto* error = std::get_if<std::string>(&frames)) {
      send_error(res, 400, kErrorInvalidCrashReport, "Invalid crash report: " + *error + ".");
      return;
    }
    // Both must hold: the facts say reporting is available, and the stored setting is exactly the
    // string "true"; any other value, such as "1", counts as off.
    const bool consent = settings.facts().crash_reporting_available &&
                         settings.record()["crash_reporting_enabled"] == "true";
    // One time stamps both the report and its queue entry.
    const std::int64_t now = now_secs();
    // Without consent, && skips the queue call, so nothing is written and queued is false; a valid
    // report answers 200 either way.
    const bool queued =
        consent && folder.queue(crash::frontend_report(std::get<std::vector<crash::Frame>>(frames),
                                                       application_version(), now),
                                "frontend", now);
    send_json(res, 200, {{"queued", queued}});
  });

  server.Get("/api/crash-reports/status",
             [&folder](const httplib::Request&, httplib::Response& res) {
               send_json(res, 200, {{"queued_count", folder.queued_count()}});
             });

  server.Get("/api/crash-reports/sample", [](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, {{"samples", crash::sample_reports(application_version(), now_secs())}});
  });
}

}  // namespace veskor::backend::api
