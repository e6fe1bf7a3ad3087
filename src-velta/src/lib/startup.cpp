#include "lib/startup.hpp"

#include <pthread.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "lib/crash_hooks.hpp"
#include "lib/panic_hook.hpp"
#include "generated_context.hpp"
#include "integration_broker/integration_settings.hpp"
#include "lib/app_state.hpp"
#include "lib/command_dispatcher.hpp"
#include "lib/host_files.hpp"
#include "lib/lifecycle_hooks.hpp"
#include "lib/managed_origin.hpp"
#include "lib/uuid.hpp"
#include "velta/app.hpp"
#include "velta/embedded_assets.hpp"
#include "velta/plugins/single_instance.hpp"
#include "velta/plugins/slots.hpp"
#include "velta/startup_timeline.hpp"

namespace veskor {

namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Creates the data directory and restricts it to its owner; the error text
// when either step fails.
std::optional<std::string> protect_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return ec.message();
  if (::chmod(dir.c_str(), 0700) != 0) return std::error_code(errno, std::generic_category()).message();
  return std::nullopt;
}

struct ContextBuild {
  std::optional<velta::AppContext> context;
  std::string error;
};

// The context is large; it is built on a thread of its own with an 8 MiB
// stack, never on the main thread's.
velta::AppContext build_context_on_own_thread() {
  ContextBuild build;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    auto* out = static_cast<ContextBuild*>(arg);
    try {
      out->context = generated_context(velta::embedded_asset_table());
    } catch (const std::exception& e) {
      out->error = e.what();
    }
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &build) != 0) host_panic("failed to spawn the context-building thread");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!build.context) {
    std::fprintf(stderr, "[velta] the generated application context panicked during its creation: %s\n",
                 build.error.c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*build.context);
}

// The host's own plug-in: only a navigation hook.
class ManagedOriginPlugin : public velta::Plugin {
 public:
  explicit ManagedOriginPlugin(ManagedOrigin origin) : origin_(std::move(origin)) {}
  std::string name() const override { return "managed-origin"; }
  bool on_navigation(const velta::Window&, const std::string& url) override {
    return guard_in_app_navigation(origin_, url);
  }

 private:
  ManagedOrigin origin_;
};

}  // namespace

int run() {
  velta::timeline_mark("host entered");
  // 1. Rendering switch, before any toolkit code runs.
  if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER") == nullptr) ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  // Writes to a closed pipe or socket fail with an error instead of ending us.
  std::signal(SIGPIPE, SIG_IGN);

  // 2. Data-directory guard.
  if (auto error = protect_data_dir(host_data_dir())) {
    std::fprintf(stderr, "[velta] Refusing to start with an unprotected data directory: %s\n", error->c_str());
    return 0;
  }

  // 3. Application context.
  velta::AppContext context = build_context_on_own_thread();
  velta::timeline_mark("application context built");

  // 4. Application version, for the launch and for crash reports.
  const std::string app_version = context.config.version.value_or("unknown");

  // 5. Crash reporting sees every panic from here on.
  if (const auto& install = crash_hooks().install_panic_report) install(app_version);

  // 6. Managed origin: unset until the backend announces itself.
  ManagedOrigin managed_origin;

  // 7. API token.
  const std::string api_token = random_uuid_v4();

  // 8. Integration setting and token.
  const bool integration_on = read_integration_setting();
  auto integration = std::make_shared<IntegrationHost>();
  if (integration_on) {
    auto locked = integration->lock.lock();
    locked.guard()->token = random_uuid_v4();
  }
  integration->enabled.store(integration_on);
  std::optional<std::string> launch_integration_token = integration_token(*integration);
  velta::timeline_mark("integration setting read");

  // 9. Launch identity.
  const std::string launch_identity = random_uuid_v4();

  // 10. Plug-ins, in this order.
  velta::Builder builder;
  builder.plugin(std::make_shared<velta::SingleInstancePlugin>(on_second_instance, host_data_dir() / "instance.lock"))
      .plugin(velta::dialog_plugin())
      .plugin(velta::clipboard_plugin())
      .plugin(velta::opener_plugin())
      .plugin(velta::updater_plugin())
      .plugin(velta::fs_plugin())
      .plugin(std::make_shared<ManagedOriginPlugin>(managed_origin));

  // 11. State objects, in this order.
  builder.manage(std::make_shared<ManagedOrigin>(managed_origin))
      .manage(std::make_shared<ExportSaveState>())
      .manage(std::make_shared<BackendReady>())
      .manage(std::make_shared<SidecarChild>())
      .manage(std::make_shared<BackendToken>(BackendToken{api_token}))
      .manage(std::make_shared<BackendLaunchIdentity>(BackendLaunchIdentity{launch_identity}))
      .manage(std::make_shared<BackendFailure>())
      .manage(integration)
      .manage(std::make_shared<PendingIntegrationIntent>())
      .manage(std::make_shared<PendingUpdate>());

  // The web engine's caches and storage stay inside the data directory.
  builder.web_data_dir(host_data_dir() / "webkit");
  // Every window opens in its theme's colour: no dark or light flash first.
  builder.theme_background(theme_background);

  // 12. Command dispatcher.
  builder.invoke_handler(invoke_handler);

  // 13. Set-up hook, owning the launch configuration.
  SidecarLaunchConfig launch{api_token, launch_identity, app_version, launch_integration_token};
  builder.setup([launch = std::move(launch)](velta::AppHandle& app) mutable { on_setup(app, std::move(launch)); });

  // 14. Build; a second instance ends inside.
  auto built = builder.build(std::move(context));
  if (auto* error = std::get_if<std::string>(&built)) host_panic("error while building Veskor: " + *error);

  // 15. The event loop keeps the main thread until the process ends.
  std::get<velta::App>(built).run(on_run_event);
}

}  // namespace veskor
