#pragma once

#include <string_view>

namespace veskor::backend {

// One diagnostic line on standard error. Standard output is reserved for the
// listener announcement and the self-check verdict, which the host parses.
void log_line(std::string_view message);

}  // namespace veskor::backend
