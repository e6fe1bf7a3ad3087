#pragma once

#include <httplib.h>

#include "crash/report_folder.hpp"
#include "settings/settings_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorInvalidCrashReport = "INVALID_CRASH_REPORT";

// POST /api/crash-reports: a report of the web interface ({frames}); queued
// when crash reporting is offered and the user agreed, else dropped. Answers
// {queued}.
// GET /api/crash-reports/status: {queued_count}, the reports waiting.
// GET /api/crash-reports/sample: {samples: {backend, host, frontend}}.
void register_crash_report_routes(httplib::Server& server, crash::ReportFolder& folder,
                                  settings::SettingsService& settings);

}  // namespace veskor::backend::api
