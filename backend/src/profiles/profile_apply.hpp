#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "profiles/profile_store.hpp"
#include "rules/rule_store.hpp"
#include "settings/settings_service.hpp"

namespace veskor::backend::profiles {

// The settings text of a threshold: plain decimal notation, as the
// `default_threshold` setting takes it ("0.5", "0.55", "1").
std::string threshold_text(double threshold);

// Stores the setup as the default settings (`default_pii_types`,
// `default_threshold`, `detection_language`, `detection_depth`,
// `public_authorities_are_pii`). Throws std::invalid_argument when the
// settings refuse a value; the values are checked before any is stored.
void apply_setup(settings::SettingsService& settings, const Setup& setup);

// A profile: its setup, and exactly its rules enabled. Answers the rule ids
// of the profile that no rule has any more.
std::vector<std::string> apply_profile(settings::SettingsService& settings, rules::RuleStore& rules,
                                       const Profile& profile);

// A preset: its setup, and every rule switched off (presets carry no
// rules). Answers how many rules were switched off.
std::int64_t apply_preset(settings::SettingsService& settings, rules::RuleStore& rules,
                          const Setup& setup);

}  // namespace veskor::backend::profiles
