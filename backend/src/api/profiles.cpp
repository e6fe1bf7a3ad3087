#include "api/profiles.hpp"

#include "api/request_body.hpp"
#include "profiles/profile_apply.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {

void register_profiles_routes(httplib::Server& server, profiles::ProfileStore& profiles,
                              rules::RuleStore& rules, settings::SettingsService& settings) {
  server.Get("/api/profiles", [&profiles](const httplib::Request&, httplib::Response& res) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const profiles::Profile& profile : profiles.list()) list.push_back(to_json(profile));
    send_json(res, 200, {{"profiles", std::move(list)}});
  });

  server.Post("/api/profiles/apply-preset",
              [&rules, &settings](const httplib::Request& req, httplib::Response& res) {
                auto body = json_object_body(req, res);
                if (!body) return;
                const profiles::SetupCheck check = profiles::setup_from_json(*body);
                if (!check.setup) return send_error(res, 400, kErrorInvalidProfile, check.error);
                const std::int64_t disabled = profiles::apply_preset(settings, rules, *check.setup);
                send_json(res, 200, {{"rules_disabled", disabled}});
              });

  server.Post(R"(/api/profiles/([^/]+)/apply)",
              [&profiles, &rules, &settings](const httplib::Request& req, httplib::Response& res) {
                const std::string id = req.matches[1];
                auto profile = profiles.get(id);
                if (!profile) {
                  return send_error(res, 404, kErrorProfileNotFound, "The profile does not exist.",
                                    {{"profile_id", id}});
                }
                // A profile stored with values the settings no longer take
                // is refused before anything changes.
                const profiles::SetupCheck check =
                    profiles::setup_from_json(nlohmann::json::parse(to_json(*profile).dump()));
                if (!check.setup) return send_error(res, 400, kErrorInvalidProfile, check.error);
                const auto missing = profiles::apply_profile(settings, rules, *profile);
                send_json(res, 200, {{"missing_rule_ids", missing}});
              });
}

}  // namespace veskor::backend::api
