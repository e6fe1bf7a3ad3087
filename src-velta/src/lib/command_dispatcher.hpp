#pragma once
// The host's single entry for the page's own commands: finds the command's
// row by its exact name and runs its handler where the row says.
#include <span>
#include <string_view>

#include "lib/command_table.hpp"
#include "velta/app.hpp"

namespace veskor {

// The row whose name equals `name` byte for byte, or null. Allocates nothing.
const CommandRow* find_command_row(std::span<const CommandRow> rows, std::string_view name);

// Runs a matched row. Inline and main-thread rows run inside this call; a
// task row has the whole call moved onto the blocking-task pool before any of
// its arguments is looked at. Either way the call is answered exactly once: a
// handler that throws is answered "command {name} failed: {what}" (unless it
// had answered already), and no exception leaves this function or the task.
void run_command_row(const CommandRow& row, velta::AppHandle& app, velta::Invoke& call);

// Routes the page's host commands by name. Returns false, without answering,
// for a name outside the command table; every matched call is answered once.
bool invoke_handler(velta::AppHandle& app, velta::Invoke& call);

}  // namespace veskor
