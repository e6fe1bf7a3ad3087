/*
 * Reads the integration token under `IntegrationHost`'s lock and answers a copy, so the caller
 * holds no lock afterwards.
 */
#include "lib/app_state.hpp"

namespace veskor {

std::optional<std::string> integration_token(IntegrationHost& host) {
  auto locked = host.lock.lock();
  if (locked.poisoned()) return std::nullopt;
  return locked.guard()->token;
}

}  // namespace veskor
