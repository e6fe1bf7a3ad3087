// The packaged engine self-check: runs the backend once as
// `packaged-self-check` under a time budget and judges its verdict.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "packaged_self_check/self_check_verdict.hpp"

namespace veskor {

// Runs the check with the host's environment plus the offline switches,
// standard output piped and standard error on the null device, polling every
// 50 ms. A check still running when the budget is used up is killed. Returns
// only after the process has been collected, with the summary text of a pass
// or the failure. The check runs in a process group of its own; whatever of
// that group is still running when the call returns is killed, so no process
// of the check outlives the call.
std::variant<std::string, SelfCheckFailure> run_packaged_self_check(const std::filesystem::path& program,
                                                                    std::chrono::seconds budget);

// Kills the process group of a check that is running now, if any; the call
// running it then returns at its next poll. The host's exit path calls it so
// that no process of the check outlives the host.
void stop_running_self_check();

}  // namespace veskor
