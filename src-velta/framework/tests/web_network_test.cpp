// The web engine's proxy settings: loopback traffic is never proxied.
#include <gtest/gtest.h>

#include <map>

#include "velta/web_network.hpp"

namespace velta {
namespace {

// Feeds web_proxy_choice a lookup over a fixed map instead of the real environment; the lambda
// captures env by reference, so it is valid only during this call.
WebProxyChoice choice_for(std::map<std::string, std::string> env) {
  return web_proxy_choice([&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
}

// The loopback names that lead every ignore list, in this order.
const std::vector<std::string> kLoopback = {"127.0.0.1", "localhost", "::1"};

TEST(WebProxyChoice, AProxyFromTheEnvironmentNeverCarriesLoopbackTraffic) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> proxy;
    std::vector<std::string> ignored;
  };
  // The cases cover an empty variable counting as unset and an upper-case name being read, plus
  // no_proxy entries that are trimmed, with empty ones dropped, and appended after the loopback
  // names.
  const Case cases[] = {
      {{}, std::nullopt, kLoopback},
      {{{"http_proxy", ""}}, std::nullopt, kLoopback},
      {{{"http_proxy", "http://proxy:3128"}}, "http://proxy:3128", kLoopback},
      {{{"HTTP_PROXY", "http://upper:1"}}, "http://upper:1", kLoopback},
      {{{"https_proxy", "http://s:2"}}, "http://s:2", kLoopback},
      {{{"all_proxy", "socks://a:3"}}, "socks://a:3", kLoopback},
      {{{"http_proxy", "http://p:1"}, {"no_proxy", "example.org, localhost ,,10.0.0.0/8"}},
       "http://p:1",
       {"127.0.0.1", "localhost", "::1", "example.org", "10.0.0.0/8"}},
      {{{"http_proxy", "http://p:1"}, {"no_proxy", ""}}, "http://p:1", kLoopback},
  };
  for (const auto& c : cases) {
    const auto got = choice_for(c.env);
    EXPECT_EQ(got.custom, c.proxy.has_value());
    EXPECT_EQ(got.proxy_uri, c.proxy);
    EXPECT_EQ(got.ignore_hosts, c.ignored);
  }
}

}  // namespace
}  // namespace velta
