// The persisted on/off setting of the local integration, kept as the secret
// text of one credential-store entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

inline constexpr const char* kIntegrationSettingsService = "veskor-native";
inline constexpr const char* kIntegrationSettingsAccount = "integration-settings-v1";

struct IntegrationSettings {
  bool enabled = false;
};

struct ParsedIntegrationSettings {
  std::optional<IntegrationSettings> settings;  // set on success
  std::string error;                            // why the text was refused

  explicit operator bool() const { return settings.has_value(); }
};

// Reads the stored text: a JSON object with the boolean "enabled" (other keys
// ignored) or a JSON array of exactly one boolean, with white space around
// it. A missing or repeated "enabled", any other shape, trailing text or text
// that is not JSON is an error.
ParsedIntegrationSettings parse_integration_settings(std::string_view text);

// The setting as stored in the credential store. A missing entry, an
// unreachable store, any store error and unparsable text all read as off,
// without a message.
bool read_integration_setting();

// Stores {"enabled":true} or {"enabled":false} as the entry's secret.
// Answers nothing on success, else "OS credential store error: {}".
std::optional<std::string> save_integration_settings(bool enabled);

}  // namespace veskor
