/*
 * Runs the self-check over the built-in engines and writes the verdict as one JSON line. Invalid
 * UTF-8 in the verdict is replaced rather than thrown.
 */
#include "commands/packaged_self_check.hpp"

#include <cstdio>
#include <string>

#include "engine_check/engines.hpp"
#include "engine_check/self_check.hpp"
#include "log.hpp"

namespace veskor::backend {

int run_packaged_self_check() {
  const engine_check::SelfCheckResult result = engine_check::run_self_check(engine_check::builtin_engines());
  const std::string line =
      result.verdict.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
  // The flush result is checked too, so a buffered write that fails still gives exit code 1, even
  // when the engines passed.
  if (std::fflush(stdout) != 0 || !written) {
    log_line("could not write the self-check verdict to standard output");
    return 1;
  }
  if (!result.passed) log_line("packaged self-check failed: " + line);
  return result.passed ? 0 : 1;
}

}  // namespace veskor::backend
