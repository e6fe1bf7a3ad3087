/*
 * Keeps the integration token behind a mutex: set() swaps it, and admits() compares a presented
 * value against a copy taken under the lock, using secrets_equal.
 */
#include "integration/integration_token.hpp"

#include <cstdlib>

#include "server/auth.hpp"

namespace veskor::backend::integration {

IntegrationToken::IntegrationToken(std::optional<std::string> initial) { set(std::move(initial)); }

void IntegrationToken::set(std::optional<std::string> token) {
  // Empty text counts as no token, so no presented value can match an empty one.
  if (token && token->empty()) token.reset();
  std::lock_guard<std::mutex> guard(lock_);
  token_ = std::move(token);
}

bool IntegrationToken::admits(const std::optional<std::string>& presented) const {
  std::optional<std::string> current;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Copied under the lock so the comparison runs without holding it.
    current = token_;
  }
  return current && presented && secrets_equal(*current, *presented);
}

std::optional<std::string> integration_token_from_environment() {
  const char* value = std::getenv("VESKOR_INTEGRATION_TOKEN");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace veskor::backend::integration
