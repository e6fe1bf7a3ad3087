#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::detection_runs {

// The events of one detection run, kept in memory so that a stream that
// broke can be resumed after the last event its reader took. Every event
// carries `document_id`, `run_id` and a `sequence` rising by one from 1.
// The log is bounded: when its frames exceed `max_bytes`, the oldest are
// dropped, and a reader that still needed them is told they are lost.
// Safe for concurrent use: one writer, any number of readers.
class RunEventLog {
 public:
  static constexpr std::size_t kDefaultMaxBytes = 8u << 20;

  RunEventLog(std::string document_id, std::string run_id, std::size_t max_bytes = kDefaultMaxBytes);
  RunEventLog(const RunEventLog&) = delete;
  RunEventLog& operator=(const RunEventLog&) = delete;

  // Adds an event whose data is the three common fields followed by
  // `fields`; answers its sequence, or 0 when the log is closed.
  std::uint64_t append(std::string_view event_name, const nlohmann::ordered_json& fields);

  // No event follows; waiting readers wake up.
  void close();

  struct Read {
    std::vector<std::string> frames;  // whole SSE blocks, in sequence order
    std::uint64_t last_sequence = 0;  // of the last frame handed out, else the `after` asked for
    bool lost = false;                // events after `after` were dropped from the log
    bool drained = false;             // the log is closed and nothing is left after last_sequence
  };

  // The frames after sequence `after`, at most about `max_bytes` of them
  // (always at least one when there is one). Waits until there is one, the
  // log is closed, or `deadline` has passed.
  Read read_after(std::uint64_t after, std::chrono::steady_clock::time_point deadline,
                  std::size_t max_bytes = 1u << 20) const;

  std::uint64_t last_sequence() const;
  bool closed() const;
  const std::string& document_id() const { return document_id_; }
  const std::string& run_id() const { return run_id_; }

 private:
  struct Entry {
    std::uint64_t sequence;
    std::string frame;
  };

  const std::string document_id_;
  const std::string run_id_;
  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Entry> entries_;
  std::size_t held_bytes_ = 0;
  std::uint64_t last_sequence_ = 0;
  bool closed_ = false;
};

}  // namespace veskor::backend::detection_runs
