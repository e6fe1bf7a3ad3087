/*
 * Registers the profile routes on top of ProfileStore, RuleStore and SettingsService. Create and
 * patch read the body through json_object_body and then profile_body_from_json, which returns
 * either a checked body or an error text sent as 400 INVALID_PROFILE. The two routes pass
 * different flags, and patch hands setup and rule_ids on without dereferencing them. Store results
 * are mapped to answers: an empty optional or a Change value becomes 404 or 409. The two apply
 * routes check a setup first and only then write through the settings and rule services.
 */
#include "api/profiles.hpp"

#include "api/request_body.hpp"
#include "profiles/profile_apply.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

// `[^/]+` keeps the id to one path segment, so `/api/profiles/{id}/apply` never matches this
// pattern. Handlers read the id as `req.matches[1]`.
constexpr const char* kProfilePath = R"(/api/profiles/([^/]+))";

void send_profile_not_found(httplib::Response& res, const std::string& id) {
  send_error(res, 404, kErrorProfileNotFound, "The profile does not exist.", {{"profile_id", id}});
}

void send_name_taken(httplib::Response& res, const std::string& name) {
  send_error(res, 409, kErrorProfileNameTaken, "A profile with this name already exists.", {{"name", name}});
}

}  // namespace

void register_profiles_routes(httplib::Server& server, profiles::ProfileStore& profiles,
                              rules::RuleStore& rules, settings::SettingsService& settings) {
  server.Get("/api/profiles", [&profiles](const httplib::Request&, httplib::Response& res) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const profiles::Profile& profile : profiles.list()) list.push_back(to_json(profile));
    send_json(res, 200, {{"profiles", std::move(list)}});
  });

  server.Post("/api/profiles", [&profiles](const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req, res);
    if (!body) return;
    profiles::ProfileBodyCheck check = profiles::profile_body_from_json(*body, false);
    if (!check.body) return send_error(res, 400, kErrorInvalidProfile, check.error);
    // add gives back an empty result when the name is already used, and that is answered as 409.
    // Here setup is dereferenced because the create check demands a full body.
    auto made = profiles.add(check.body->name, *check.body->setup, check.body->rule_ids);
    if (!made) return send_name_taken(res, check.body->name);
    send_json(res, 201, to_json(*made));
  });

  server.Patch(kProfilePath, [&profiles](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto body = json_object_body(req, res);
    if (!body) return;
    profiles::ProfileBodyCheck check = profiles::profile_body_from_json(*body, true);
    if (!check.body) return send_error(res, 400, kErrorInvalidProfile, check.error);
    // Each Change value is handled; only Done falls through to answer the stored record.
    switch (profiles.update(id, check.body->name, check.body->setup, check.body->rule_ids)) {
      case profiles::ProfileStore::Change::NotFound: return send_profile_not_found(res, id);
      case profiles::ProfileStore::Change::NameTaken: return send_name_taken(res, check.body->name);
      case profiles::ProfileStore::Change::Done: break;
    }
    // The record is read again to answer what is stored now, and it may have been removed between
    // update and get.
    auto updated = profiles.get(id);
    if (!updated) return send_profile_not_found(res, id);  // deleted in between
    send_json(res, 200, to_json(*updated));
  });

  server.Delete(kProfilePath, [&profiles](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!profiles.remove(id)) return send_profile_not_found(res, id);
    send_json(res, 200, {{"id", id}, {"deleted", true}});
  });

  server.Post("/api/profiles/apply-preset",
              [&rules, &settings](const httplib::Request& req, httplib::Response& res) {
                auto body = json_object_body(req, res);
                if (!body) return;
                const profiles::SetupCheck check = profiles::setup_from_json(*body);
                if (!check.setup) return send_error(res, 400, kErrorInvalidProfile, check.error);
                // The value returned is the number of rules apply_preset switched off, passed back
                // unchanged.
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
                // Rule ids the profile names but the rule store lacks come back as
                // missing_rule_ids instead of failing the request.
                const auto missing = profiles::apply_profile(settings, rules, *profile);
                send_json(res, 200, {{"missing_rule_ids", missing}});
              });
}

}  // namespace veskor::backend::api
