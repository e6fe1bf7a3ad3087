// A process-wide latch between the boot command and the launch thread.
#include "lib/start_page_latch.hpp"

#include <condition_variable>
#include <mutex>

namespace veskor {

namespace {

struct Latch {
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false;
};

Latch& latch() {
  static Latch instance;
  return instance;
}

}  // namespace

void note_start_page_asked() {
  auto& l = latch();
  {
    std::lock_guard lock(l.mutex);
    l.asked = true;
  }
  l.changed.notify_all();
}

bool wait_for_start_page(std::chrono::milliseconds limit) {
  auto& l = latch();
  std::unique_lock lock(l.mutex);
  return l.changed.wait_for(lock, limit, [&] { return l.asked; });
}

}  // namespace veskor
