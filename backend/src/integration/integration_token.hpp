#pragma once
// The integration token the host hands over (at start in
// VESKOR_INTEGRATION_TOKEN, later through POST /api/integration/token):
// while one is set, outside tools that present it may add documents.
#include <mutex>
#include <optional>
#include <string>

namespace veskor::backend::integration {

inline constexpr const char* kIntegrationTokenHeader = "X-Veskor-Integration-Token";

class IntegrationToken {
 public:
  explicit IntegrationToken(std::optional<std::string> initial);

  // Replaces the token; none (or an empty text) withdraws it.
  void set(std::optional<std::string> token);

  // True only while a token is set and `presented` equals it exactly,
  // compared in time that does not depend on the contents.
  bool admits(const std::optional<std::string>& presented) const;

 private:
  mutable std::mutex lock_;
  std::optional<std::string> token_;
};

// The token of the environment variable, when it is set and not empty.
std::optional<std::string> integration_token_from_environment();

}  // namespace veskor::backend::integration
