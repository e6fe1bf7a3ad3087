#pragma once
// How the web engine reaches the network: the application's own traffic to
// the loopback host never goes through a proxy, whatever the environment
// names; other traffic keeps the proxy the environment names, or the
// system's default when it names none.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velta {

struct WebProxyChoice {
  // True: use `proxy_uri` for everything outside `ignore_hosts`. False: the
  // environment names no proxy; the system's default handling stays.
  bool custom = false;
  std::optional<std::string> proxy_uri;
  std::vector<std::string> ignore_hosts;
};

// The hosts that are never proxied: 127.0.0.1, localhost and ::1, followed by
// the entries of no_proxy / NO_PROXY. `getenv` answers a variable or none.
WebProxyChoice web_proxy_choice(const std::function<std::optional<std::string>(const char*)>& getenv);

}  // namespace velta
