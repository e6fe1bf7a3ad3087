// The boot and identity commands: the page learns the API token and launch
// identity (managed origin only) and, while it boots, whether the backend is
// ready or has failed.
#include <array>

#include "lib/app_state.hpp"
#include "lib/command_args.hpp"
#include "lib/command_table.hpp"
#include "lib/host_files.hpp"
#include "lib/managed_origin.hpp"
#include "lib/start_page_latch.hpp"

namespace veskor {

namespace {

enum class Rule { Strict, Boot };

// The rule for the page the call came from, as captured when it arrived.
bool origin_allows(Rule rule, const velta::Invoke& call, const ManagedOrigin& origin) {
  const std::optional<std::string> page_url(call.page_url);
  return rule == Rule::Strict ? webview_on_managed_origin(page_url, origin) : boot_origin_allowed(page_url, origin);
}

// Each handler decodes its parameters in declared order, answering the first
// failure (`failed`); then the rule; then the body.
bool refused(Rule rule, velta::Invoke& call, const ManagedOrigin& origin) {
  if (origin_allows(rule, call, origin)) return false;
  call.responder.reject(kUnmanagedOrigin);
  return true;
}

// window; state: BackendToken; origin: ManagedOrigin — strict.
void get_api_token(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto state = managed_state<BackendToken>(app, call, "state");
  if (failed(call, state)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  if (refused(Rule::Strict, call, **origin)) return;
  call.responder.resolve((*state)->value);
}

// window; state: BackendLaunchIdentity; origin: ManagedOrigin — strict.
void get_launch_identity(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto state = managed_state<BackendLaunchIdentity>(app, call, "state");
  if (failed(call, state)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  if (refused(Rule::Strict, call, **origin)) return;
  // The announced identity once a launch is recorded, else the one made at
  // start-up (also when the lock is poisoned).
  if (auto recorded = managed_origin_snapshot(**origin)) {
    call.responder.resolve(recorded->launch_identity);
    return;
  }
  call.responder.resolve((*state)->value);
}

// window; origin: ManagedOrigin; state: BackendReady — boot.
void is_backend_ready(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  auto state = managed_state<BackendReady>(app, call, "state");
  if (failed(call, state)) return;
  if (refused(Rule::Boot, call, **origin)) return;
  note_start_page_asked();
  call.responder.resolve((*state)->ready.load());
}

// window; origin: ManagedOrigin; state: BackendFailure — boot.
void get_backend_failure(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  auto state = managed_state<BackendFailure>(app, call, "state");
  if (failed(call, state)) return;
  if (refused(Rule::Boot, call, **origin)) return;
  std::optional<std::string> reason;
  {
    auto locked = (*state)->lock.lock();
    if (!locked.poisoned()) reason = *locked.guard();
  }
  call.responder.resolve(reason ? nlohmann::json(*reason) : nlohmann::json(nullptr));
}

// window; origin: ManagedOrigin — boot.
void frontend_booted(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  if (refused(Rule::Boot, call, **origin)) return;
  host_log("Frontend boot beacon received");
  call.responder.resolve(nullptr);
}

constexpr std::array kShellRows{
    CommandRow{"get_api_token", RunsOn::Inline, get_api_token},
    CommandRow{"get_launch_identity", RunsOn::Inline, get_launch_identity},
    CommandRow{"is_backend_ready", RunsOn::Inline, is_backend_ready},
    CommandRow{"get_backend_failure", RunsOn::Inline, get_backend_failure},
    CommandRow{"frontend_booted", RunsOn::Inline, frontend_booted},
};

}  // namespace

std::span<const CommandRow> shell_command_rows() { return kShellRows; }

}  // namespace veskor
