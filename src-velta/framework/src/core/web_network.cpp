// The web engine's proxy settings, worked out from the environment.
#include "velta/web_network.hpp"

#include <algorithm>

namespace velta {

namespace {

std::optional<std::string> first_set(const std::function<std::optional<std::string>(const char*)>& getenv,
                                     std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto value = getenv(name); value && !value->empty()) return value;
  return std::nullopt;
}

}  // namespace

WebProxyChoice web_proxy_choice(const std::function<std::optional<std::string>(const char*)>& getenv) {
  WebProxyChoice choice;
  choice.ignore_hosts = {"127.0.0.1", "localhost", "::1"};
  if (auto extra = first_set(getenv, {"no_proxy", "NO_PROXY"})) {
    std::size_t start = 0;
    while (start <= extra->size()) {
      std::size_t end = extra->find(',', start);
      if (end == std::string::npos) end = extra->size();
      std::string entry = extra->substr(start, end - start);
      entry.erase(0, entry.find_first_not_of(" \t"));
      entry.erase(entry.find_last_not_of(" \t") + 1);
      if (!entry.empty() && std::find(choice.ignore_hosts.begin(), choice.ignore_hosts.end(), entry) ==
                                choice.ignore_hosts.end())
        choice.ignore_hosts.push_back(entry);
      start = end + 1;
    }
  }
  // The page loads plain http from the loopback host only; a proxy for https
  // or for everything is still the right one for any other request.
  choice.proxy_uri = first_set(getenv, {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                        "ALL_PROXY"});
  choice.custom = choice.proxy_uri.has_value();
  return choice;
}

}  // namespace velta
