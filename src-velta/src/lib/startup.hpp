#pragma once

namespace veskor {

// The program's entry: prepares the process, builds the application and runs
// its event loop. Returns only when the data directory cannot be protected.
int run();

}  // namespace veskor
