#include "storage/background_checkpointer.hpp"

#include <chrono>

#include "storage/sqlite.hpp"

namespace veskor::backend::storage {
namespace {

using namespace std::chrono_literals;

// While a reader still uses older pages of the log, a passive checkpoint
// copies only part of it; it is tried again this often, this many times.
constexpr auto kRetryDelay = 5ms;
constexpr int kRetries = 200;

}  // namespace

BackgroundCheckpointer::BackgroundCheckpointer(const std::filesystem::path& file) {
  const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // Reading the schema opens the write-ahead log, which a checkpoint needs.
  if (rc != SQLITE_OK ||
      sqlite3_exec(db_, "PRAGMA synchronous = NORMAL; SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close_v2(db_);
    throw SqliteError("open " + file.string() + " for checkpoints: " + message);
  }
  thread_ = std::thread([this] { run(); });
}

BackgroundCheckpointer::~BackgroundCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  sqlite3_close_v2(db_);
}

void BackgroundCheckpointer::request() {
  {
    std::lock_guard lock(mutex_);
    ++requested_;
  }
  wake_.notify_one();
}

void BackgroundCheckpointer::flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = requested_;
  done_.wait(lock, [&] { return copied_ >= target; });
}

bool BackgroundCheckpointer::checkpoint_once() {
  std::lock_guard running(run_mutex_);
  int log_frames = 0;
  int copied_frames = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, &copied_frames);
  return rc == SQLITE_OK && copied_frames >= log_frames;
}

void BackgroundCheckpointer::run() {
  std::unique_lock lock(mutex_);
  int retries_left = kRetries;
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || requested_ > copied_; });
    // Asked for before stopping: copied before the thread ends.
    if (requested_ == copied_) return;
    const std::uint64_t target = requested_;
    lock.unlock();
    const bool complete = checkpoint_once();
    lock.lock();
    if (complete || retries_left == 0 || stopping_) {
      copied_ = target;
      retries_left = kRetries;
      done_.notify_all();
    } else {
      --retries_left;
      wake_.wait_for(lock, kRetryDelay, [&] { return stopping_; });
    }
  }
}

}  // namespace veskor::backend::storage
