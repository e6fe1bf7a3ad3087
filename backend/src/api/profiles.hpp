#pragma once

#include <httplib.h>

#include "profiles/profile_store.hpp"
#include "rules/rule_store.hpp"
#include "settings/settings_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorProfileNotFound = "PROFILE_NOT_FOUND";
inline constexpr const char* kErrorInvalidProfile = "INVALID_PROFILE";
inline constexpr const char* kErrorProfileNameTaken = "PROFILE_NAME_TAKEN";

// GET /api/profiles: {profiles: [Profile]} in the order they were saved.
// POST /api/profiles (name and the full setup with rule_ids): 201 with the
//   Profile. PATCH /api/profiles/{id} with {name} renames, with a full body
//   replaces name, setup and rules; answers the Profile. DELETE
//   /api/profiles/{id}: {id, deleted: true}. A name another profile has
//   answers 409 PROFILE_NAME_TAKEN; a body that does not check out 400
//   INVALID_PROFILE.
// POST /api/profiles/{id}/apply: makes the default settings the profile's
//   and enables exactly its rules; answers {missing_rule_ids}. 404
//   PROFILE_NOT_FOUND for an unknown id.
// POST /api/profiles/apply-preset {pii_types, threshold, detection_language,
//   detection_depth, public_authorities_are_pii}: makes the default settings
//   these and switches every rule off; answers {rules_disabled}. A body that
//   does not check out answers 400 INVALID_PROFILE and changes nothing.
void register_profiles_routes(httplib::Server& server, profiles::ProfileStore& profiles,
                              rules::RuleStore& rules, settings::SettingsService& settings);

}  // namespace veskor::backend::api
