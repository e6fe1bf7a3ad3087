#include "server/allocator_tuning.hpp"

#include <malloc.h>

namespace veskor::backend {

void keep_freed_memory_for_reuse() {
  // Free space at the top of an arena is given back once it exceeds this;
  // the default is 128 KiB, less than one compressor's state.
  constexpr int kTrimThreshold = 8 * 1024 * 1024;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace veskor::backend
