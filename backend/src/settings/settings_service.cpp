/*
 * Serves the settings record and applies changes to it, keeping the crash-report consent marker in
 * step with the stored `crash_reporting_enabled` value. Every change and every sync runs under
 * `update_mutex_`, so a marker write and its store write never interleave with another change.
 */
#include "settings/settings_service.hpp"

#include "log.hpp"

namespace veskor::backend::settings {
namespace {

constexpr std::string_view kCrashConsentKey = "crash_reporting_enabled";

}  // namespace

nlohmann::ordered_json SettingsService::record() { return build_record(store_.load(), facts_); }

// The stored value counts as consent only when it is the JSON string "true", not a boolean;
// anything else counts as no consent.
bool SettingsService::consent_stored() { return record()[std::string(kCrashConsentKey)] == "true"; }

void SettingsService::sync_crash_consent() {
  std::lock_guard lock(update_mutex_);
  const bool wanted = facts_.crash_reporting_available && consent_stored();
  try {
    reports_.set_consent(wanted);
  } catch (const std::exception& e) {
    log_line(std::string("the crash-report consent marker could not be updated: ") + e.what());
  }
}

SettingsService::Update SettingsService::update(std::string_view key, const nlohmann::json& value) {
  using Outcome = Update::Outcome;
  // The check runs before the lock is taken; a rejected value returns without a record and touches
  // nothing.
  const SettingCheck check = check_setting(key, value);
  if (!check) return {Outcome::Invalid, check.detail, {}};

  std::lock_guard lock(update_mutex_);
  if (key != kCrashConsentKey) {
    store_.store(key, value);
    return {Outcome::Updated, {}, record()};
  }

  const bool enable = value == "true";
  if (enable && !facts_.crash_reporting_available) {
    return {Outcome::CrashReportingUnavailable,
            "Crash reporting is not offered by this installation.",
            {}};
  }
  // This is read before the marker changes, so a failed store below can put the marker back as it
  // was.
  const bool was_enabled = consent_stored();
  // The marker first: the setting never claims a consent the host cannot see.
  try {
    reports_.set_consent(enable);
  } catch (const std::exception& e) {
    log_line(std::string("the crash-report consent marker could not be updated: ") + e.what());
    return {Outcome::MarkerFailed, "The crash-report consent could not be saved.", {}};
  }
  try {
    store_.store(key, value);
  } catch (...) {
    // This restores the earlier consent, but never turns the marker on while crash reporting is
    // not offered, then rethrows the store's error.
    try {
      reports_.set_consent(was_enabled && facts_.crash_reporting_available);
    } catch (const std::exception& e) {
      log_line(std::string("the crash-report consent marker could not be restored: ") + e.what());
    }
    throw;
  }
  return {Outcome::Updated, {}, record()};
}

}  // namespace veskor::backend::settings
