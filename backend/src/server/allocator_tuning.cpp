#include "server/allocator_tuning.hpp"

#include <malloc.h>

namespace veskor::backend {

void keep_freed_memory_for_reuse() {
  // Free space at the top of an arena is given back once it exceeds this;
  // the default is 128 KiB, less than one compressor's state.
  constexpr int kTrimThreshold = 8 * 1024 * 1024;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // Setting the trim threshold fixes the mmap threshold at its 128 KiB start,
  // which would map and unmap every larger block (document texts, answers);
  // large blocks up to a few MiB come from the heap as they would otherwise.
  constexpr int kMmapThreshold = 4 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace veskor::backend
