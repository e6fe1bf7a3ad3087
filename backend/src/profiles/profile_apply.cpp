/*
 * Stores a detection setup as the default settings, and applies a profile or preset by pairing
 * that with a change to the rules. apply_setup checks all five values before it writes any of
 * them. apply_profile and apply_preset both run apply_setup before touching the rules, so a
 * refused setting throws before any rule is enabled or disabled.
 */
#include "profiles/profile_apply.hpp"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace veskor::backend::profiles {

std::string threshold_text(double threshold) {
  char buffer[64];
  // Fixed notation with no precision gives the shortest text that reads back to the same double,
  // so 0.5 becomes "0.5", 0.55 becomes "0.55" and 1.0 becomes "1", with no exponent.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, threshold, std::chars_format::fixed);
  if (ec != std::errc{}) throw std::invalid_argument("the threshold cannot be written");
  return std::string(buffer, end);
}

void apply_setup(settings::SettingsService& settings, const Setup& setup) {
  const std::vector<std::pair<const char*, nlohmann::json>> values = {
      {"default_pii_types", setup.pii_types},
      {"default_threshold", threshold_text(setup.threshold)},
      {"detection_language", setup.detection_language},
      {"detection_depth", setup.detection_depth},
      {"public_authorities_are_pii", setup.public_authorities_are_pii},
  };
  // This is a separate pass over every value first, so a refused value throws while no setting has
  // yet been written.
  for (const auto& [key, value] : values) {
    const settings::SettingCheck check = settings::check_setting(key, value);
    if (!check) throw std::invalid_argument(check.detail);
  }
  // Any outcome other than Updated throws; settings already written by earlier turns of this loop
  // stay written.
  for (const auto& [key, value] : values) {
    const auto update = settings.update(key, value);
    if (update.outcome != settings::SettingsService::Update::Outcome::Updated) {
      throw std::invalid_argument(update.detail);
    }
  }
}

std::vector<std::string> apply_profile(settings::SettingsService& settings, rules::RuleStore& rules,
                                       const Profile& profile) {
  // The setup comes first, so a setting that throws leaves the rules as they were.
  apply_setup(settings, profile.setup);
  return rules.enable_exactly(profile.rule_ids);
}

std::int64_t apply_preset(settings::SettingsService& settings, rules::RuleStore& rules,
                          const Setup& setup) {
  apply_setup(settings, setup);
  return rules.disable_all();
}

}  // namespace veskor::backend::profiles
