#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veskor::backend {

// Admits a request only when its Host header names this service's own
// loopback origin: the bound address or "localhost", with the bound port.
// Requests that reach the port under any other name (DNS rebinding, a proxy)
// are refused.
class HostHeaderPolicy {
 public:
  HostHeaderPolicy(std::string bound_host, std::uint16_t port);

  bool allows(std::string_view host_header) const;

 private:
  std::string bound_host_;  // IPv6 literals are kept in brackets, as in a Host header
  std::uint16_t port_;
};

}  // namespace veskor::backend
