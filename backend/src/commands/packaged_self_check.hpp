#pragma once

namespace veskor::backend {

// Loads every detection engine and prints the verdict as one JSON line on
// standard output; answers 0 when all engines loaded, 1 otherwise.
int run_packaged_self_check();

}  // namespace veskor::backend
