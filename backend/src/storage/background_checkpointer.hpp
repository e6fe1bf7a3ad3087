#pragma once

// Copies a database's write-ahead log back into the database file on a thread
// of its own, shortly after each commit, so a commit's answer does not wait
// for the two syncs a checkpoint costs while a copy of the database file alone
// still holds every committed change a few milliseconds later. Commits that
// arrive while a checkpoint runs are copied by the next one together.

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace veskor::backend::storage {

class BackgroundCheckpointer {
 public:
  // Opens a connection of its own to `file`, which must already be in
  // write-ahead-log mode. Throws SqliteError when it cannot be opened.
  explicit BackgroundCheckpointer(const std::filesystem::path& file);
  // Copies what is still asked for, then stops the thread.
  ~BackgroundCheckpointer();
  BackgroundCheckpointer(const BackgroundCheckpointer&) = delete;
  BackgroundCheckpointer& operator=(const BackgroundCheckpointer&) = delete;

  // Asks for a checkpoint after a commit; never waits for one.
  void request();

  // Waits until every commit asked for before the call is in the database
  // file, or the checkpointer gave up on it for now (a reader kept the log
  // busy for a long while; the next request tries again).
  void flush();

  // Keeps background checkpoints from running while the answer lives, so a
  // checkpoint of another kind on another connection is not refused for
  // running at the same time as one of these.
  std::unique_lock<std::mutex> hold() { return std::unique_lock(run_mutex_); }

 private:
  void run();
  // One passive checkpoint: true when the whole log reached the file.
  bool checkpoint_once();

  sqlite3* db_ = nullptr;
  std::mutex run_mutex_;  // held while a checkpoint runs
  std::mutex mutex_;      // guards what follows
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t requested_ = 0;
  std::uint64_t copied_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace veskor::backend::storage
