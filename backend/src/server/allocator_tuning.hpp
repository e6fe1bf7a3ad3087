#pragma once

// How the C library's allocator hands freed memory back to the system.

namespace veskor::backend {

// The allocator arenas the server's threads share.
inline constexpr int kArenaMax = 2;

// Keeps up to a few mebibytes of freed memory per allocator arena for reuse
// instead of returning it to the system after every free. Each compressed
// answer allocates and frees about 270 KB of compressor state; handing that
// back each time cost a system call and a TLB flush on every processor
// running one of our threads, more than the request's own work. Caps the
// arenas at kArenaMax, so what one export frees serves the next on any
// thread. Call once, before the server's threads start.
void keep_freed_memory_for_reuse();

}  // namespace veskor::backend
