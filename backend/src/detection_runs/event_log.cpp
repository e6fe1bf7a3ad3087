/*
 * Holds one run's events as numbered SSE frames under a single mutex and condition variable.
 * append numbers each event, builds its frame and drops the oldest frames past the byte bound;
 * read_after waits for a newer event, closure or the deadline and hands out consecutive frames.
 * close stops further appends and wakes readers so they can see the log drained.
 */
#include "detection_runs/event_log.hpp"

#include <algorithm>

#include "detection_runs/sse_frame.hpp"

namespace veskor::backend::detection_runs {

RunEventLog::RunEventLog(std::string document_id, std::string run_id, std::size_t max_bytes)
    : document_id_(std::move(document_id)), run_id_(std::move(run_id)), max_bytes_(max_bytes) {}

std::uint64_t RunEventLog::append(std::string_view event_name, const nlohmann::ordered_json& fields) {
  std::unique_lock lock(mutex_);
  // Sequences start at 1, so 0 never names a real event.
  if (closed_) return 0;
  const std::uint64_t sequence = last_sequence_ + 1;
  nlohmann::ordered_json data = {
      {"document_id", document_id_}, {"run_id", run_id_}, {"sequence", sequence}};
  // A field with the name of a common one replaces it.
  for (const auto& [key, value] : fields.items()) data[key] = value;
  std::string frame = sse_frame(event_name, data);
  held_bytes_ += frame.size();
  entries_.push_back({sequence, std::move(frame)});
  last_sequence_ = sequence;
  // Keep the newest event even when it alone is over the bound.
  while (held_bytes_ > max_bytes_ && entries_.size() > 1) {
    held_bytes_ -= entries_.front().frame.size();
    entries_.pop_front();
  }
  lock.unlock();
  // Notified after unlocking, so woken readers do not block on the mutex at once.
  changed_.notify_all();
  return sequence;
}

void RunEventLog::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

RunEventLog::Read RunEventLog::read_after(std::uint64_t after,
                                          std::chrono::steady_clock::time_point deadline,
                                          std::size_t max_bytes) const {
  std::unique_lock lock(mutex_);
  // Also returns at the deadline; the read then has no frames and last_sequence equal to `after`.
  changed_.wait_until(lock, deadline, [&] { return last_sequence_ > after || closed_; });
  Read read;
  read.last_sequence = after;
  if (last_sequence_ > after) {
    const std::uint64_t first_held = entries_.empty() ? last_sequence_ + 1 : entries_.front().sequence;
    // With after 3 and the oldest held sequence 6, events 4 and 5 were dropped, so the reader gets
    // no frames, only `lost`.
    if (after + 1 < first_held) {
      read.lost = true;
      return read;
    }
    // Sequences in the deque are consecutive, so the index follows from the number.
    std::size_t bytes = 0;
    // With after 7 and first_held 6, reading starts at index 2, which holds sequence 8.
    for (std::size_t i = static_cast<std::size_t>(after + 1 - first_held); i < entries_.size(); ++i) {
      // The first frame is taken even when it alone is over max_bytes.
      if (!read.frames.empty() && bytes + entries_[i].frame.size() > max_bytes) break;
      bytes += entries_[i].frame.size();
      read.frames.push_back(entries_[i].frame);
      read.last_sequence = entries_[i].sequence;
    }
  }
  // A lost read keeps last_sequence at `after`, so it is drained only when nothing came after it.
  read.drained = closed_ && read.last_sequence == last_sequence_;
  return read;
}

std::uint64_t RunEventLog::last_sequence() const {
  std::lock_guard lock(mutex_);
  return last_sequence_;
}

bool RunEventLog::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace veskor::backend::detection_runs
