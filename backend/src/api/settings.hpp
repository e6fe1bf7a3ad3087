#pragma once

#include <httplib.h>

#include "settings/settings_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorInvalidSetting = "INVALID_SETTING";
inline constexpr const char* kErrorCrashReportingUnavailable = "CRASH_REPORTING_UNAVAILABLE";
inline constexpr const char* kErrorCrashConsentNotSaved = "CRASH_CONSENT_NOT_SAVED";

// GET /api/settings: the settings record.
// PUT /api/settings: a JSON object with exactly one key of the record and its
// new value; answers the whole record after the change.
void register_settings_routes(httplib::Server& server, settings::SettingsService& settings);

}  // namespace veskor::backend::api
