#pragma once

// Spreads the detector's independent scans of one long text over a few
// threads; short texts stay on the caller's thread, where a thread's start
// would cost more than it saves.

#include <cstddef>
#include <functional>

namespace veskor::backend::detection {

// How many threads scan a text of `bytes`: 1 below a few hundred kilobytes,
// else up to four, never more than the machine has cores.
unsigned threads_for(std::size_t bytes);

// Calls `task(i)` once for every i in [0, count), on up to `threads` threads
// (the caller's among them), and returns when all are done. The first
// exception a task throws is thrown again here once every thread has stopped.
void run_tasks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);

}  // namespace veskor::backend::detection
