// The four integration commands of the command table. Each decodes its
// parameters, then applies the strict origin rule, then runs its body.
#include <filesystem>

#include "desktop_commands/desktop_services.hpp"
#include "integration_broker/integration_switch.hpp"
#include "integration_broker/open_document_intent.hpp"
#include "lib/command_args.hpp"
#include "lib/command_table.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {
namespace {

using velta::AppHandle;
using velta::Invoke;

// window; origin — strict. The managed state, or null after answering.
template <class T>
std::shared_ptr<T> admitted(AppHandle& app, Invoke& call, std::string_view name) {
  // The checks run in a fixed order: the calling window, then the requested state, then the
  // origin. A failed check has already answered the call, so the caller only returns on null.
  if (failed(call, calling_window(call))) return nullptr;
  auto state = managed_state<T>(app, call, name);
  if (failed(call, state)) return nullptr;
  auto origin = managed_state<ManagedOrigin>(app, call, "origin");
  if (failed(call, origin)) return nullptr;
  // Any refusal text from the origin check becomes the rejection, and the state is handed out only
  // after all three checks pass.
  if (auto refusal = ensure_managed_origin(std::optional<std::string>(call.page_url), **origin)) {
    call.responder.reject(*refusal);
    return nullptr;
  }
  return std::move(*state);
}

void answer_status(Invoke& call, const IntegrationStatus& status) {
  // The status text from integration_status_json is parsed back so that the responder receives a
  // JSON value, not a string.
  call.responder.resolve(nlohmann::json::parse(integration_status_json(status)));
}

void handle_get_integration_status(AppHandle& app, Invoke& call) {
  if (auto host = admitted<IntegrationHost>(app, call, "state")) answer_status(call, current_integration_status(*host));
}

void handle_set_integration_enabled(AppHandle& app, Invoke& call) {
  // The argument is decoded before any state is looked up, so a malformed `enabled` is answered
  // before the window and origin checks.
  auto enabled = bool_arg(call, "enabled");
  if (failed(call, enabled)) return;
  auto host = admitted<IntegrationHost>(app, call, "state");
  if (!host) return;
  // integration_switch_steps wires in the real broker, hand-over, discovery-file and
  // credential-store steps. The outcome is either an error text, which is rejected, or the status
  // after the change.
  auto outcome = set_integration_enabled(*host, *enabled.value, integration_switch_steps(app));
  if (auto* error = std::get_if<std::string>(&outcome)) return (void)call.responder.reject(*error);
  answer_status(call, std::get<IntegrationStatus>(outcome));
}

void handle_get_integration_intent(AppHandle& app, Invoke& call) {
  auto pending = admitted<PendingIntegrationIntent>(app, call, "state");
  if (!pending) return;
  // Taking clears the stored id, so a second call answers JSON null until a new intent is queued.
  auto id = take_integration_intent(*pending);
  call.responder.resolve(id ? nlohmann::json(*id) : nlohmann::json(nullptr));
}

void handle_install_claude_extension(AppHandle& app, Invoke& call) {
  // Only the checks matter here: the `ManagedOrigin` state passes through admitted for its window
  // and origin checks and is then dropped.
  if (!admitted<ManagedOrigin>(app, call, "origin")) return;
  const auto resources = app.resource_dir();
  if (!resources) return (void)call.responder.reject("the resource directory could not be resolved");
  // The bundle lies at the resource directory / mcpb / Veskor.mcpb. An error from exists is
  // reported as an absent bundle.
  const std::filesystem::path bundle = *resources / "mcpb" / "Veskor.mcpb";
  std::error_code ec;
  if (!std::filesystem::exists(bundle, ec))
    return (void)call.responder.reject("The Claude Desktop extension bundle is not included in this build.");
  auto services = desktop_services(app);
  // A missing opener service and a failed open both reject with the same text.
  if (services.opener == nullptr || !services.opener->open(bundle.string()))
    return (void)call.responder.reject("the extension bundle could not be opened with the system launcher");
  call.responder.resolve(nullptr);
}

// Only the switch runs as a task. Its steps make blocking HTTP and credential-store calls, while
// the other three commands run on the main thread.
constexpr CommandRow kIntegrationRows[] = {
    {"get_integration_status", RunsOn::MainThread, handle_get_integration_status},
    {"set_integration_enabled", RunsOn::Task, handle_set_integration_enabled},
    {"get_integration_intent", RunsOn::MainThread, handle_get_integration_intent},
    {"install_claude_extension", RunsOn::MainThread, handle_install_claude_extension},
};

}  // namespace

std::span<const CommandRow> integration_command_rows() { return kIntegrationRows; }

}  // namespace veskor
