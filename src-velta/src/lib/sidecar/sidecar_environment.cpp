/*
 * Builds child-process environments as lists of NAME=value strings. Each variable is set by
 * erasing every entry with that name and then appending one new entry, so duplicates in the
 * inherited list collapse to the single appended value. The scrubbed variables are removed last,
 * after all the sets.
 */
#include "lib/sidecar/sidecar_environment.hpp"

#include <algorithm>

namespace veskor {
namespace {

void remove_variable(std::vector<std::string>& env, std::string_view name) {
  std::erase_if(env, [&](const std::string& entry) { return environment_entry_name(entry) == name; });
}

void set_variable(std::vector<std::string>& env, std::string_view name, std::string_view value) {
  remove_variable(env, name);
  std::string entry(name);
  entry.push_back('=');
  entry.append(value);
  env.push_back(std::move(entry));
}

void set_offline_switches(std::vector<std::string>& env) {
  set_variable(env, "HF_HUB_OFFLINE", "1");
  set_variable(env, "TRANSFORMERS_OFFLINE", "1");
}

}  // namespace

std::string_view environment_entry_name(std::string_view entry) {
  // An entry without '=' gives npos to substr, so the whole entry is its name; for example "FOO"
  // names FOO.
  return entry.substr(0, entry.find('='));
}

std::vector<std::string> backend_environment(std::vector<std::string> env, const SidecarLaunchConfig& config) {
  set_offline_switches(env);
  set_variable(env, "PYTHONUTF8", "1");
  set_variable(env, "VESKOR_API_TOKEN", config.api_token);
  set_variable(env, "VESKOR_NATIVE_LAUNCH_ID", config.launch_identity);
  if (config.integration_token) {
    set_variable(env, "VESKOR_INTEGRATION_TOKEN", *config.integration_token);
  } else {
    remove_variable(env, "VESKOR_INTEGRATION_TOKEN");
  }
  for (std::string_view name : kScrubbedBackendVariables) remove_variable(env, name);
  return env;
}

std::vector<std::string> self_check_environment(std::vector<std::string> env) {
  set_offline_switches(env);
  return env;
}

}  // namespace veskor
