// The opt-in start-up timeline: wall-clock marks appended to the file named
// by VESKOR_STARTUP_TIMELINE, so that outside tools can set them against the
// process start time and against their own clock.
#include "velta/startup_timeline.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace velta {

namespace {

struct Timeline {
  std::mutex lock;
  std::FILE* file = nullptr;
};

Timeline& timeline() {
  static Timeline* instance = [] {
    auto* t = new Timeline;  // lives until the process ends; marks may come from any thread
    const char* path = std::getenv("VESKOR_STARTUP_TIMELINE");
    if (path && *path) t->file = std::fopen(path, "ae");
    return t;
  }();
  return *instance;
}

}  // namespace

bool timeline_enabled() { return timeline().file != nullptr; }

void timeline_mark_at(double epoch_ms, std::string_view step) {
  Timeline& t = timeline();
  if (!t.file) return;
  std::lock_guard guard(t.lock);
  std::fprintf(t.file, "%.3f %.*s\n", epoch_ms, int(step.size()), step.data());
  std::fflush(t.file);
}

void timeline_mark(std::string_view step) {
  if (!timeline_enabled()) return;
  const auto now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch());
  timeline_mark_at(now.count(), step);
}

}  // namespace velta
