#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "security/key_store.hpp"

namespace veskor::backend::testing {

// A credential store in memory that can be made unreachable, for tests that
// are about what the service does with the store's answers.
class MemoryKeyStore final : public security::KeyStore {
 public:
  security::KeyLookup load() override {
    using Status = security::KeyLookup::Status;
    ++loads;
    if (!reachable) return {Status::Unavailable, std::nullopt, "unreachable (test)"};
    if (!entry) return {Status::Absent, std::nullopt, {}};
    auto key = security::StorageKey::from_base64(*entry);
    if (!key) return {Status::Absent, std::nullopt, {}};
    return {Status::Found, std::move(key), {}};
  }

  std::optional<std::string> save(const security::StorageKey& key) override {
    if (!reachable) return std::string("unreachable (test)");
    entry = key.to_base64();
    ++saves;
    return std::nullopt;
  }

  std::chrono::milliseconds reuse_window() const override { return reuse; }

  bool reachable = true;
  std::optional<std::string> entry;  // base64, as a real store keeps it
  int saves = 0;
  int loads = 0;
  std::chrono::milliseconds reuse{0};  // like a store whose look-ups are costly
};

}  // namespace veskor::backend::testing
