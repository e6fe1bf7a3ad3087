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
// or the failure.
std::variant<std::string, SelfCheckFailure> run_packaged_self_check(const std::filesystem::path& program,
                                                                    std::chrono::seconds budget);

}  // namespace veskor
