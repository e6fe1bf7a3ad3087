#include "lib/command_dispatcher.hpp"

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace veskor {

namespace {

// Runs the handler and turns an escaping exception into the call's answer;
// the responder keeps a first answer and drops later ones.
void run_guarded(CommandHandlerFn handler, velta::AppHandle& app, velta::Invoke& call) noexcept {
  try {
    handler(app, call);
  } catch (const std::exception& e) {
    call.responder.reject("command " + call.command + " failed: " + e.what());
  } catch (...) {
    call.responder.reject("command " + call.command + " failed");
  }
}

}  // namespace

const CommandRow* find_command_row(std::span<const CommandRow> rows, std::string_view name) {
  for (const auto& row : rows)
    if (row.name.size() == name.size() && row.name == name) return &row;
  return nullptr;
}

void run_command_row(const CommandRow& row, velta::AppHandle& app, velta::Invoke& call) {
  if (row.runs != RunsOn::Task) {
    run_guarded(row.handler, app, call);
    return;
  }
  // The task owns the call from here on: its arguments are decoded there.
  // Should the pool refuse the task, dropping it rejects the call.
  auto owned = std::make_shared<velta::Invoke>(std::move(call));
  app.spawn_blocking([handler = row.handler, app, owned]() mutable { run_guarded(handler, app, *owned); });
}

bool invoke_handler(velta::AppHandle& app, velta::Invoke& call) {
  const CommandRow* row = find_command_row(shell_command_rows(), call.command);
  if (!row) row = find_command_row(desktop_command_rows(), call.command);
  if (!row) row = find_command_row(update_command_rows(), call.command);
  if (!row) row = find_command_row(integration_command_rows(), call.command);
  if (!row) return false;
  run_command_row(*row, app, call);
  return true;
}

}  // namespace veskor
