#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veskor::backend::settings {

// The keys of the settings record, in the order the record lists them.
std::span<const std::string_view> record_keys();

// Keys a client may change; the others are measured or derived here.
bool is_writable(std::string_view key);

// The value a writable key has until it is first stored.
nlohmann::json default_value(std::string_view key);

// The outcome of checking one value a client wants to store.
struct SettingCheck {
  enum class Outcome { Accepted, UnknownKey, ReadOnly, InvalidValue };
  Outcome outcome = Outcome::Accepted;
  std::string detail;  // for people; empty when accepted
  explicit operator bool() const { return outcome == Outcome::Accepted; }
};

// Checks a value for a key by its JSON type and its allowed values or range.
SettingCheck check_setting(std::string_view key, const nlohmann::json& value);

// What this service measured about the machine and itself.
struct MachineFacts {
  double system_ram_gb = 0;
  std::string detected_profile = "light";
  bool gpu_available = false;
  bool crash_reporting_available = false;
};

using StoredSettings = std::map<std::string, nlohmann::json, std::less<>>;

// The whole record: each writable key from `stored` when it holds a value
// that passes check_setting(), else its default; `ui_language_stored` tells
// whether a language was ever stored; the rest from `facts`.
nlohmann::ordered_json build_record(const StoredSettings& stored, const MachineFacts& facts);

}  // namespace veskor::backend::settings
