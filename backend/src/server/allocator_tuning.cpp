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
  // Each thread that allocates would otherwise get an arena of its own (up
  // to eight per processor); an export's pages and fonts leave each worker's
  // arena holding its peak, fragmented, so a long-running server grew by the
  // size of one export per worker thread. A few shared arenas keep the
  // memory an export frees for the next one, whichever thread runs it.
  mallopt(M_ARENA_MAX, kArenaMax);
}

}  // namespace veskor::backend
