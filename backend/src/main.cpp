/*
 * Parses the arguments and runs serve or the packaged self-check; a parse error logs its message,
 * prints usage on stderr and exits 2, and any other command prints usage on stdout and exits 0.
 */
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli.hpp"
#include "commands/packaged_self_check.hpp"
#include "commands/serve.hpp"
#include "log.hpp"

int main(int argc, char** argv) {
  using namespace veskor::backend;
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parse_command_line(args);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    log_line(error->message);
    std::fputs(usage_text().c_str(), stderr);
    return 2;
  }
  const Command& command = std::get<Command>(parsed);
  if (const auto* serve = std::get_if<ServeCommand>(&command)) return run_serve(*serve);
  if (std::holds_alternative<SelfCheckCommand>(command)) return run_packaged_self_check();
  std::fputs(usage_text().c_str(), stdout);
  return 0;
}
