#pragma once

#include <memory>

#include "server/http_server.hpp"
#include "services.hpp"
#include "memory_key_store.hpp"
#include "temp_dir.hpp"

namespace veskor::backend::testing {

inline settings::MachineFacts test_machine_facts(bool crash_reporting_available = true) {
  settings::MachineFacts facts;
  facts.system_ram_gb = 15.6;
  facts.detected_profile = "standard";
  facts.gpu_available = false;
  facts.crash_reporting_available = crash_reporting_available;
  return facts;
}

// Services over a fresh data directory. The key store is the given one, or a
// MemoryKeyStore reachable through memory_key_store().
class TestServices {
 public:
  explicit TestServices(std::unique_ptr<security::KeyStore> key_store = nullptr,
                        settings::MachineFacts facts = test_machine_facts()) {
    if (!key_store) {
      auto memory = std::make_unique<MemoryKeyStore>();
      memory_ = memory.get();
      key_store = std::move(memory);
    }
    services_ = std::make_unique<Services>(
        ServiceOptions{dir_.path() / "data", std::move(key_store), std::move(facts)});
  }

  Services& services() { return *services_; }
  // A server configuration over these services, with the given identity.
  ServerConfig server_config(const char* token, const char* launch_id) const {
    ServerConfig c;
    c.api_token = token;
    c.launch_id = launch_id;
    c.web_root = services_->data_dir();
    return c;
  }
  const std::filesystem::path& data_dir() const { return services_->data_dir(); }
  MemoryKeyStore& memory_key_store() { return *memory_; }

 private:
  TempDir dir_;
  MemoryKeyStore* memory_ = nullptr;
  std::unique_ptr<Services> services_;
};

}  // namespace veskor::backend::testing
