#include "lib/sidecar/sidecar_environment.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veskor {
namespace {

using std::string;

std::map<string, string> as_map(const std::vector<string>& env) {
  std::map<string, string> out;
  for (const auto& entry : env) {
    const auto eq = entry.find('=');
    EXPECT_TRUE(out.emplace(entry.substr(0, eq), eq == string::npos ? "" : entry.substr(eq + 1)).second)
        << "variable given twice: " << entry;
  }
  return out;
}

std::vector<string> host_environment() {
  std::vector<string> env = {"PATH=/usr/bin", "HOME=/home/u", "LANG=de_DE.UTF-8", "VESKOR_API_TOKEN=outside",
                             "VESKOR_NATIVE_LAUNCH_ID=outside", "HF_HUB_OFFLINE=0", "PYTHONUTF8=0",
                             "VESKOR_INTEGRATION_TOKEN=outside-token", "APPDIR=/tmp/.mount"};
  for (auto name : kScrubbedBackendVariables) env.push_back(string(name) + "=/inherited");
  return env;
}

SidecarLaunchConfig config_with(std::optional<string> integration_token) {
  return SidecarLaunchConfig{"api-token", "launch-id", "1.0.10", std::move(integration_token)};
}

TEST(BackendEnvironment, SetsTheRunsValuesAndScrubsTheHostsLibraryPaths) {
  const auto env = as_map(backend_environment(host_environment(), config_with("integration")));
  const std::map<string, string> expected = {
      {"PATH", "/usr/bin"},
      {"HOME", "/home/u"},
      {"LANG", "de_DE.UTF-8"},
      {"APPDIR", "/tmp/.mount"},
      {"HF_HUB_OFFLINE", "1"},
      {"TRANSFORMERS_OFFLINE", "1"},
      {"PYTHONUTF8", "1"},
      {"VESKOR_API_TOKEN", "api-token"},
      {"VESKOR_NATIVE_LAUNCH_ID", "launch-id"},
      {"VESKOR_INTEGRATION_TOKEN", "integration"},
  };
  EXPECT_EQ(env, expected);
}

TEST(BackendEnvironment, AnOutsideIntegrationTokenNeverReachesTheBackendWhenTheIntegrationIsOff) {
  const auto env = as_map(backend_environment(host_environment(), config_with(std::nullopt)));
  EXPECT_FALSE(env.contains("VESKOR_INTEGRATION_TOKEN"));
  EXPECT_EQ(env.at("VESKOR_API_TOKEN"), "api-token");
}

TEST(BackendEnvironment, ListsTwentyOneDistinctScrubbedVariables) {
  const std::set<std::string_view> distinct(kScrubbedBackendVariables.begin(), kScrubbedBackendVariables.end());
  EXPECT_EQ(distinct.size(), 21u);
  // Without any of them inherited the result is the same.
  const auto env = as_map(backend_environment({"PATH=/bin"}, config_with(std::nullopt)));
  EXPECT_EQ(env.size(), 6u);
}

TEST(SelfCheckEnvironment, AddsOnlyTheOfflineSwitches) {
  const auto env = as_map(self_check_environment(host_environment()));
  auto expected = as_map(host_environment());
  expected["HF_HUB_OFFLINE"] = "1";
  expected["TRANSFORMERS_OFFLINE"] = "1";
  EXPECT_EQ(env, expected);
}

TEST(EnvironmentEntryName, IsThePartBeforeTheFirstEqualsSign) {
  EXPECT_EQ(environment_entry_name("A=b=c"), "A");
  EXPECT_EQ(environment_entry_name("A="), "A");
  EXPECT_EQ(environment_entry_name("NOVALUE"), "NOVALUE");
}

}  // namespace
}  // namespace veskor
