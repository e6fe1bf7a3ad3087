/*
 * Starts the HTTP service and blocks until it stops. The steps run in order: watch the parent,
 * build the server config from the command and the environment, open the services on the data
 * directory, bind, announce the port on standard output, then serve until the parent watch or the
 * server ends the run. Each failure before serving is logged and gives exit code 1.
 */
#include "commands/serve.hpp"

#include <cstdlib>

#include "announcement.hpp"
#include "lifetime/parent_watch.hpp"
#include "log.hpp"
#include "security/libsecret_key_store.hpp"
#include "api/routes.hpp"
#include "server/allocator_tuning.hpp"
#include "server/http_server.hpp"
#include "services.hpp"
#include "settings/machine_facts.hpp"
#include "storage/data_dir.hpp"

#ifndef VESKOR_BACKEND_DEFAULT_WEB_ROOT
#error "VESKOR_BACKEND_DEFAULT_WEB_ROOT must be defined by the build"
#endif

namespace veskor::backend {
namespace {

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::filesystem::path choose_web_root(const std::optional<std::string>& option,
                                      const char* environment_value) {
  // An empty --web-root value is refused by the parser, so `option` is never empty here. An empty
  // environment value counts as unset.
  if (option) return *option;
  if (environment_value && *environment_value) return environment_value;
  return VESKOR_BACKEND_DEFAULT_WEB_ROOT;
}

int run_serve(const ServeCommand& command) {
  // First of all, before any thread exists, so the signal mask is inherited.
  const pid_t parent = lifetime::arm_parent_watch();
  // A negative pid means the parent was already gone when the watch was set up.
  if (parent < 0) {
    log_line("the process that started this service is already gone; not starting");
    return 1;
  }
  keep_freed_memory_for_reuse();

  ServerConfig config;
  config.host = command.host;
  config.port = command.port;
  config.api_token = env_or_empty(kEnvApiToken);
  config.launch_id = env_or_empty(kEnvLaunchId);
  config.web_root = choose_web_root(command.web_root, std::getenv(kEnvWebRoot));
  config.allow_requests_without_tokens = command.dev_allow_no_token;

  // The development flag skips the warning about missing tokens, because token checks are relaxed
  // in that mode.
  if (config.allow_requests_without_tokens) {
    log_line("DEVELOPMENT MODE: API requests without token headers are admitted");
  } else if (config.api_token.empty() || config.launch_id.empty()) {
    log_line(std::string(kEnvApiToken) + " or " + kEnvLaunchId +
             " is not set: every protected /api request will be refused");
  }
  std::error_code ec;
  // A missing index.html is only logged; the API is served either way. The error_code form keeps a
  // permission error from throwing.
  if (!std::filesystem::is_regular_file(config.web_root / "index.html", ec)) {
    log_line("no web interface at " + config.web_root.string() +
             " (index.html missing); only the API is served");
  }

  std::unique_ptr<Services> services;
  const std::filesystem::path data_dir = storage::resolve_data_dir();
  // Opening the store can throw; the cause is logged with the data directory, and no server is
  // built.
  try {
    services = std::make_unique<Services>(
        ServiceOptions{data_dir, std::make_unique<security::LibsecretKeyStore>(),
                       settings::measure_machine_facts()});
  } catch (const std::exception& e) {
    log_line("cannot open the store in " + data_dir.string() + ": " + e.what());
    return 1;
  }

  // The lambda holds `services` by reference. The unique_ptr is declared before `server`, so it
  // outlives every call the server makes. Any failure to read settings gives an empty theme.
  config.theme_choice = [&services]() -> std::string {
    try {
      const auto record = services->settings().record();
      const auto it = record.find("ui_theme");
      return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
    } catch (const std::exception&) {
      return {};  // the page then starts in the desktop's theme
    }
  };
  HttpServer server(config, api::routes(*services));
  if (auto error = server.bind()) {
    log_line(*error);
    return 1;
  }
  // The port is read after bind(), so a requested port 0 is announced as the port the kernel
  // actually picked.
  if (!write_listener_announcement(server.port(), config.launch_id)) {
    log_line("could not write the listener announcement to standard output");
    return 1;
  }

  bool served = false;
  {
    // The watcher's callback only asks the server to stop; server.run() then returns, and the
    // watcher is joined when the scope ends.
    lifetime::StopWatcher watcher(parent, [&server](const std::string& reason) {
      log_line("stopping: " + reason);
      server.stop();
    });
    served = server.run();
    // The watcher is joined here, whether it stopped the server or not.
  }
  return served ? 0 : 1;
}

}  // namespace veskor::backend
