/*
 * Defines the settings record: its keys in order, which of them can be written, how each written
 * value is checked, and each key's default. check_setting sends a writable key to its Writable
 * entry's check, reports any other record key as read-only, and anything else as unknown.
 * build_record walks the record keys in order: machine facts come from MachineFacts,
 * ui_language_stored says whether a valid language is stored, and every other key takes its stored
 * value when that passes check_setting, else its default.
 */
#include "settings/settings_record.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "detection/pii_types.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::settings {
namespace {

using Json = nlohmann::json;
using Outcome = SettingCheck::Outcome;

// This order is the key order of the record build_record returns. The array size must equal the
// number of names, since fewer would leave empty entries at the end.
constexpr std::array<std::string_view, 19> kRecordKeys = {"ui_language",
                                                          "ui_language_stored",
                                                          "detection_language",
                                                          "default_threshold",
                                                          "default_pii_types",
                                                          "compute_profile_override",
                                                          "onboarding_completed",
                                                          "onboarding_tour_version",
                                                          "key_backup_done",
                                                          "detection_depth",
                                                          "public_authorities_are_pii",
                                                          "crash_reporting_enabled",
                                                          "crash_hint_shown",
                                                          "system_ram_gb",
                                                          "detected_profile",
                                                          "gpu_available",
                                                          "crash_reporting_available",
                                                          "ui_theme",
                                                          "tour_return"};

// The tour version limit counts UTF-8 characters; the threshold limit counts bytes (text.size()).
constexpr std::size_t kMaxTourVersionChars = 32;
constexpr std::size_t kMaxThresholdChars = 32;
// The tour's way back: a small JSON text with a tab and a document id.
constexpr std::size_t kMaxTourReturnChars = 256;

// How the value of a writable key is checked.
enum class Kind { Choice, TrueFalseText, Boolean, Threshold, TypeList, OptionalShortText, OptionalText };

struct Writable {
  std::string_view key;
  Kind kind;
  std::vector<std::string_view> choices;  // for Kind::Choice and TrueFalseText
};

// Built once on first call. 14 of the 19 record keys are here; ui_language_stored and the four
// machine facts are not, so check_setting reports them as read-only.
const std::vector<Writable>& writable_keys() {
  static const std::vector<Writable> keys = {
      {"ui_language", Kind::Choice, {"en", "de"}},
      {"detection_language", Kind::Choice, {"de", "en", "both"}},
      {"default_threshold", Kind::Threshold, {}},
      {"default_pii_types", Kind::TypeList, {}},
      {"compute_profile_override", Kind::Choice, {"", "light", "standard", "performance", "ultra"}},
      {"onboarding_completed", Kind::TrueFalseText, {"true", "false"}},
      {"onboarding_tour_version", Kind::OptionalShortText, {}},
      {"key_backup_done", Kind::TrueFalseText, {"true", "false"}},
      {"detection_depth", Kind::Choice, {"thorough", "fast"}},
      {"public_authorities_are_pii", Kind::Boolean, {}},
      {"crash_reporting_enabled", Kind::TrueFalseText, {"true", "false"}},
      {"crash_hint_shown", Kind::TrueFalseText, {"true", "false"}},
      {"ui_theme", Kind::Choice, {"system", "light", "dark"}},
      {"tour_return", Kind::OptionalText, {}},
  };
  return keys;
}

const Writable* find_writable(std::string_view key) {
  const auto& keys = writable_keys();
  auto it = std::find_if(keys.begin(), keys.end(), [&](const Writable& w) { return w.key == key; });
  return it == keys.end() ? nullptr : &*it;
}

SettingCheck invalid(std::string detail) { return {Outcome::InvalidValue, std::move(detail)}; }

// Example: {"en", "de"} gives "en", "de" with quotes around each, as used in the error text.
std::string quoted_list(const std::vector<std::string_view>& choices) {
  std::string out;
  for (std::string_view choice : choices) {
    if (!out.empty()) out += ", ";
    out += "\"" + std::string(choice) + "\"";
  }
  return out;
}

// A decimal number in plain notation (digits with at most one point) from 0 to 1.
bool is_threshold_text(std::string_view text) {
  // "0.75" passes; "1.5" fails the range; "1e-1" and "-0" fail the character check; "." is refused
  // explicitly; text over 32 bytes is refused before any parse.
  if (text.empty() || text.size() > kMaxThresholdChars) return false;
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  if (std::count(text.begin(), text.end(), '.') > 1 || text == ".") return false;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return ec == std::errc{} && ptr == end && value >= 0.0 && value <= 1.0;
}

SettingCheck check_writable(const Writable& w, const Json& value) {
  const std::string key(w.key);
  switch (w.kind) {
    case Kind::Choice:
    case Kind::TrueFalseText:
      // TrueFalseText takes the strings "true" and "false", not JSON booleans, so true for
      // onboarding_completed is refused; only Kind::Boolean wants a real boolean.
      if (!value.is_string() || std::find(w.choices.begin(), w.choices.end(),
                                          value.get<std::string>()) == w.choices.end()) {
        return invalid("`" + key + "` must be one of " + quoted_list(w.choices) + ".");
      }
      return {};
    case Kind::Boolean:
      if (!value.is_boolean()) return invalid("`" + key + "` must be true or false.");
      return {};
    case Kind::Threshold:
      if (!value.is_string() || !is_threshold_text(value.get<std::string>())) {
        return invalid("`" + key + "` must be a decimal number from 0 to 1, written as text.");
      }
      return {};
    case Kind::TypeList: {
      if (!value.is_array()) return invalid("`" + key + "` must be a list of type codes.");
      // An empty list passes; each code must be a known type and may appear only once, and the
      // first bad code ends the check.
      std::set<std::string> seen;
      for (const Json& code : value) {
        if (!code.is_string() || !detection::is_pii_type(code.get<std::string>())) {
          return invalid("`" + key + "` holds an unknown type code.");
        }
        if (!seen.insert(code.get<std::string>()).second) {
          return invalid("`" + key + "` names a type code twice.");
        }
      }
      return {};
    }
    case Kind::OptionalShortText:
      // null passes for both optional kinds; length is counted in UTF-8 characters, so 32
      // non-ASCII letters still fit.
      if (value.is_null()) return {};
      if (!value.is_string() ||
          util::utf8_length(value.get<std::string>()) > kMaxTourVersionChars) {
        return invalid("`" + key + "` must be null or a text of at most " +
                       std::to_string(kMaxTourVersionChars) + " characters.");
      }
      return {};
    case Kind::OptionalText:
      if (value.is_null()) return {};
      if (!value.is_string() ||
          util::utf8_length(value.get<std::string>()) > kMaxTourReturnChars) {
        return invalid("`" + key + "` must be null or a text of at most " +
                       std::to_string(kMaxTourReturnChars) + " characters.");
      }
      return {};
  }
  // Reached only for a Kind value outside the enumerators handled above.
  return invalid("`" + key + "` cannot be checked.");
}

}  // namespace

std::span<const std::string_view> record_keys() { return kRecordKeys; }

bool is_writable(std::string_view key) { return find_writable(key) != nullptr; }

Json default_value(std::string_view key) {
  if (key == "ui_language") return "en";
  if (key == "detection_language") return "both";
  if (key == "default_threshold") return "0.5";
  if (key == "default_pii_types") {
    Json all = Json::array();
    for (std::string_view code : detection::kPiiTypes) all.push_back(std::string(code));
    return all;
  }
  if (key == "compute_profile_override") return "";
  // Both optional texts default to JSON null, meaning no value.
  if (key == "onboarding_tour_version" || key == "tour_return") return nullptr;
  if (key == "ui_theme") return "system";
  if (key == "detection_depth") return "thorough";
  if (key == "public_authorities_are_pii") return false;
  if (key == "onboarding_completed" || key == "key_backup_done" ||
      key == "crash_reporting_enabled" || key == "crash_hint_shown") {
    return "false";
  }
  // Read-only fact keys and unknown keys get null; build_record fills the facts itself and never
  // asks here.
  return nullptr;
}

SettingCheck check_setting(std::string_view key, const Json& value) {
  // Writable keys are checked first; a key that is in the record but not writable is read-only.
  if (const Writable* w = find_writable(key)) return check_writable(*w, value);
  if (std::find(kRecordKeys.begin(), kRecordKeys.end(), key) != kRecordKeys.end()) {
    return {Outcome::ReadOnly,
            "`" + std::string(key) + "` is determined by the service and cannot be changed."};
  }
  return {Outcome::UnknownKey, "There is no setting `" + std::string(key) + "`."};
}

nlohmann::ordered_json build_record(const StoredSettings& stored, const MachineFacts& facts) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  for (std::string_view key : kRecordKeys) {
    const std::string name(key);
    if (key == "ui_language_stored") {
      auto it = stored.find("ui_language");
      // True only when a ui_language is stored and passes its check, so a stored "fr" counts as
      // not stored.
      record[name] = it != stored.end() && check_setting("ui_language", it->second);
    } else if (key == "system_ram_gb") {
      record[name] = facts.system_ram_gb;
    } else if (key == "detected_profile") {
      record[name] = facts.detected_profile;
    } else if (key == "gpu_available") {
      record[name] = facts.gpu_available;
    } else if (key == "crash_reporting_available") {
      record[name] = facts.crash_reporting_available;
    } else {
      auto it = stored.find(key);
      // A stored value that fails its check, e.g. "fr" for ui_language, shows as the default "en";
      // stored itself is left unchanged.
      const bool usable = it != stored.end() && check_setting(key, it->second);
      record[name] = usable ? it->second : default_value(key);
    }
  }
  return record;
}

}  // namespace veskor::backend::settings
