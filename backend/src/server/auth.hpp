#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend {

inline constexpr const char* kTokenHeader = "X-Veskor-Token";
inline constexpr const char* kLaunchIdHeader = "X-Veskor-Launch-Id";

// Compares two secrets in time that depends on neither their contents nor
// their lengths: both are hashed first and the digests compared with
// sodium_memcmp.
bool secrets_equal(std::string_view expected, std::string_view provided);

// The two values the host handed over at launch. A request is admitted only
// when it carries both, exactly. An empty configured value admits nothing,
// so a missing environment variable never leaves the API open.
class ApiCredentials {
 public:
  ApiCredentials(std::string api_token, std::string launch_id);

  bool admits(const std::optional<std::string>& token,
              const std::optional<std::string>& launch_id) const;

  const std::string& launch_id() const { return launch_id_; }

 private:
  std::string api_token_;
  std::string launch_id_;
};

// Paths under /api that answer without the token headers (the start-up health
// poll of the web interface sends none).
bool is_public_api_path(std::string_view path);

bool is_api_path(std::string_view path);

}  // namespace veskor::backend
