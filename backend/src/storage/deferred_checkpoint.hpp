#pragma once

// Commits that need not reach the database file at once. Shortly after every
// commit the write-ahead log is copied back into the database file; while a
// DeferredCheckpoint lives on a thread, the commits that thread makes stay in
// the log only, and the next commit without one copies them along.
// For changes a crash may lose: a killed process still replays them from the
// log; a copy of the database file alone does not have them yet.

namespace veskor::backend::storage {

class DeferredCheckpoint {
 public:
  DeferredCheckpoint();
  ~DeferredCheckpoint();
  DeferredCheckpoint(const DeferredCheckpoint&) = delete;
  DeferredCheckpoint& operator=(const DeferredCheckpoint&) = delete;

  // Whether one lives on the calling thread.
  static bool active();

 private:
  bool was_active_;
};

}  // namespace veskor::backend::storage
