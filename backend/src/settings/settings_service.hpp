#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "crash/report_folder.hpp"
#include "settings/settings_record.hpp"
#include "settings/settings_store.hpp"

namespace veskor::backend::settings {

// The settings record and its changes, with what a change sets in motion:
// the crash-report consent marker follows `crash_reporting_enabled` (and is
// never there while crash reporting is not offered).
class SettingsService {
 public:
  SettingsService(SettingsStore& store, crash::ReportFolder& reports, MachineFacts facts)
      : store_(store), reports_(reports), facts_(std::move(facts)) {}

  nlohmann::ordered_json record();

  // Brings the consent marker in line with the stored setting (at start-up,
  // in case the folder was changed while the service was not running).
  void sync_crash_consent();

  struct Update {
    enum class Outcome { Updated, Invalid, CrashReportingUnavailable, MarkerFailed };
    Outcome outcome = Outcome::Updated;
    std::string detail;
    nlohmann::ordered_json record;  // the whole record after the change
  };
  // Stores one key after checking it; the record is unchanged on failure.
  Update update(std::string_view key, const nlohmann::json& value);

  const MachineFacts& facts() const { return facts_; }

 private:
  bool consent_stored();

  SettingsStore& store_;
  crash::ReportFolder& reports_;
  MachineFacts facts_;
  std::mutex update_mutex_;  // one change (with its side effects) at a time
};

}  // namespace veskor::backend::settings
