/*
 * GET answers the settings record. PUT takes a JSON object with exactly one member, passes its key
 * and value to SettingsService::update, and maps the outcome to an answer: 200 with the whole
 * record, 400 for an invalid value, 409 when crash reporting is unavailable, or 500 when the
 * consent marker could not be saved.
 */
#include "api/settings.hpp"

#include "api/request_body.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {

void register_settings_routes(httplib::Server& server, settings::SettingsService& settings) {
  server.Get("/api/settings", [&settings](const httplib::Request&, httplib::Response& res) {
    send_json(res, 200, settings.record());
  });

  server.Put("/api/settings", [&settings](const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req, res);
    if (!body) return;
    // For example, {} or {"a":1,"b":2} are refused with 400 and key_count 0 or 2.
    if (body->size() != 1) {
      send_error(res, 400, kErrorInvalidSetting, "Send exactly one setting per request.",
                 {{"key_count", body->size()}});
      return;
    }
    // In a one-member object, begin() is that member.
    const auto member = body->begin();
    const std::string key = member.key();
    const nlohmann::json& value = member.value();
    using Outcome = settings::SettingsService::Update::Outcome;
    const auto update = settings.update(key, value);
    switch (update.outcome) {
      case Outcome::Updated:
        send_json(res, 200, update.record);
        return;
      case Outcome::Invalid:
        send_error(res, 400, kErrorInvalidSetting, update.detail, {{"key", key}});
        return;
      case Outcome::CrashReportingUnavailable:
        send_error(res, 409, kErrorCrashReportingUnavailable, update.detail, {{"key", key}});
        return;
      case Outcome::MarkerFailed:
        send_error(res, 500, kErrorCrashConsentNotSaved, update.detail, {{"key", key}});
        return;
    }
  });
}

}  // namespace veskor::backend::api
