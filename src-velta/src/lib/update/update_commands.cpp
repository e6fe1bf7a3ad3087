// The update commands of the command table: `check_for_update`,
// `check_native_update` and `install_native_update`, each run as a task.
// Each handler decodes its parameters in declared order (window, states, page
// arguments), answers the first decoding error, then runs its body.
#include <array>

#include "lib/app_state.hpp"
#include "lib/command_args.hpp"
#include "lib/command_table.hpp"
#include "lib/managed_origin.hpp"
#include "lib/update/native_update.hpp"
#include "lib/update/update_check.hpp"
#include "velta/plugins/slots.hpp"

namespace veskor {

namespace {

// An empty page address becomes none, which the origin checks receive instead of an empty string.
std::optional<std::string> page_url(const velta::Invoke& call) {
  if (call.page_url.empty()) return std::nullopt;
  return call.page_url;
}

NativeUpdateSite native_update_site(const velta::AppHandle& app) {
  NativeUpdateSite site;
  // The plug-in is looked up each time the builder is asked for, not once here, and a missing
  // plug-in becomes the error text. Both lambdas hold their own copy of the app handle.
  site.updater_builder = [app]() -> std::variant<velta::UpdaterBuilder, std::string> {
    auto plugin = velta::find_plugin<velta::UpdaterPlugin>(app);
    if (!plugin) return std::string("the updater plug-in is not registered");
    return plugin->updater_builder();
  };
  site.emit = [app](const std::string& event, nlohmann::json payload) { app.emit(event, std::move(payload)); };
  return site;
}

// window; origin: ManagedOrigin; language — strict.
void handle_check_for_update(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  auto language = optional_string_arg(call, "language");
  if (failed(call, language)) return;
  // The origin rule runs only after every parameter has decoded, so a broken call from a refused
  // page hears of the decoding error first.
  if (auto refused = ensure_managed_origin(page_url(call), **origin)) {
    call.responder.reject(*refused);
    return;
  }
  auto info = fetch_version_manifest(*language);
  // A failed fetch resolves null rather than rejecting, so the page sees the same answer for a
  // network failure and a bad manifest.
  call.responder.resolve(info ? std::move(*info) : nlohmann::json(nullptr));
}

// window; origin: ManagedOrigin; pending: PendingUpdate; language — strict.
void handle_check_native_update(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  auto pending = managed_state<PendingUpdate>(app, call, "pending");
  if (failed(call, pending)) return;
  auto language = optional_string_arg(call, "language");
  if (failed(call, language)) return;
  // The window is decoded only to require a calling webview window; the origin rule is left to
  // check_native_update, and it is handed the same managed PendingUpdate that
  // install_native_update reads.
  call.responder.respond(check_native_update(page_url(call), **origin, *language, **pending, native_update_site(app)));
}

// window; origin: ManagedOrigin; pending: PendingUpdate — strict.
void handle_install_native_update(velta::AppHandle& app, velta::Invoke& call) {
  auto window = calling_window(call);
  if (failed(call, window)) return;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return;
  auto pending = managed_state<PendingUpdate>(app, call, "pending");
  if (failed(call, pending)) return;
  call.responder.respond(install_native_update(page_url(call), **origin, **pending, native_update_site(app)));
}

// All three rows run as tasks, so the blocking network work stays off the main thread.
constexpr std::array kUpdateRows{
    CommandRow{"check_for_update", RunsOn::Task, handle_check_for_update},
    CommandRow{"check_native_update", RunsOn::Task, handle_check_native_update},
    CommandRow{"install_native_update", RunsOn::Task, handle_install_native_update},
};

}  // namespace

// The span views a namespace-scope array, so it stays valid for the life of the program.
std::span<const CommandRow> update_command_rows() { return kUpdateRows; }

}  // namespace veskor
