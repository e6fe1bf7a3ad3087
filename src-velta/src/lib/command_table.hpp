#pragma once
// The host's command table: each row names a command, where it runs and its
// handler. A handler decodes its arguments in declared order, applies its
// origin rule, runs its body and answers exactly once through the call's
// responder.
#include <span>
#include <string_view>

#include "velta/app.hpp"

namespace veskor {

enum class RunsOn {
  Inline,      // inside the dispatcher call, body in the shell
  MainThread,  // inside the dispatcher call, handler of its own area
  Task,        // moved whole into a task; decoded there
};

using CommandHandlerFn = void (*)(velta::AppHandle& app, velta::Invoke& call);

struct CommandRow {
  std::string_view name;
  RunsOn runs;
  CommandHandlerFn handler;
};

// Rows of each area, in table order.
std::span<const CommandRow> shell_command_rows();
std::span<const CommandRow> desktop_command_rows();
std::span<const CommandRow> update_command_rows();
std::span<const CommandRow> integration_command_rows();

}  // namespace veskor
