/*
 * Copies the backend's standard output and standard error pipes, line by line, to a console stream
 * and to log files in the data directory. A LineReader splits each pipe's bytes at line feeds. The
 * stdout pump also looks for listener announcements. It sends the first one it parses through the
 * BoundSender and then closes the sender. Every announcement is logged as a fixed text rather than
 * printed. Each pump stops at the end of the pipe, at a read error, or at the first line that
 * fails UTF-8 validation, and then closes its own pipe end.
 */
#include "lib/sidecar/sidecar_pumps.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "lib/host_files.hpp"
#include "lib/sidecar/sidecar_utf8.hpp"

namespace veskor {
namespace {

// One write of the whole line, so lines of different threads never mix.
void print_line(std::FILE* console, std::string_view prefix, std::string_view line) {
  std::string text;
  text.reserve(prefix.size() + line.size() + 1);
  text.append(prefix).append(line).push_back('\n');
  (void)std::fwrite(text.data(), 1, text.size(), console);
}

}  // namespace

bool LineReader::refill() {
  if (finished_) return false;
  while (true) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    // A read interrupted by a signal before any data arrived is retried rather than taken for the
    // end of the pipe.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero bytes means the end of the pipe and a negative count means an error; finished_ makes
      // every later refill return false without reading again.
      finished_ = true;
      read_error_ = got < 0;
      return false;
    }
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
}

bool LineReader::next(std::string& line) {
  line.clear();
  bool have_bytes = false;
  while (true) {
    if (start_ == end_) {
      if (!refill()) {
        // End of the pipe: the bytes since the last line feed form a line;
        // after a read error they are dropped.
        return have_bytes && !read_error_;
      }
    }
    const char* begin = buffer_.data() + start_;
    const std::size_t available = end_ - start_;
    const void* newline = std::memchr(begin, '\n', available);
    if (newline == nullptr) {
      // No line feed is left in the buffer, so these bytes start or extend a line that continues
      // in the next refill; have_bytes lets an unterminated last line be returned at the end of
      // the pipe.
      line.append(begin, available);
      have_bytes = true;
      start_ = end_;
      continue;
    }
    const std::size_t take = static_cast<std::size_t>(static_cast<const char*>(newline) - begin);
    line.append(begin, take);
    // The bytes after the line feed stay in the buffer for the next call.
    start_ += take + 1;
    // For example, "abc\r\n" yields "abc"; only one carriage return is removed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
}

void pump_sidecar_stdout(int fd, BoundSender sender) {
  pump_sidecar_stdout_to(fd, std::move(sender), PumpTarget{stderr, host_data_dir()});
}

void pump_sidecar_stderr(int fd) { pump_sidecar_stderr_to(fd, PumpTarget{stderr, host_data_dir()}); }

void pump_sidecar_stdout_to(int fd, BoundSender sender, const PumpTarget& target) {
  LineReader reader(fd);
  std::string line;
  bool holds_sender = true;
  while (reader.next(line)) {
    // One invalid line ends the whole pump, and nothing after it is read.
    if (!is_valid_utf8(line)) break;
    if (auto message = parse_listener_announcement(line)) {
      if (holds_sender) {
        (void)sender.send(std::move(*message));  // a launch that gave up discards it
        sender.close();
        holds_sender = false;
      }
      append_log_line_in(target.data_dir, kSidecarStdoutLog, "sidecar listener bound");
      continue;
    }
    print_line(target.console, "[backend] ", line);
    append_log_line_in(target.data_dir, kSidecarStdoutLog, line);
  }
  // This also closes the sender when the pump stops before any announcement arrived.
  sender.close();
  ::close(fd);
}

void pump_sidecar_stderr_to(int fd, const PumpTarget& target) {
  LineReader reader(fd);
  std::string line;
  while (reader.next(line)) {
    if (!is_valid_utf8(line)) break;
    print_line(target.console, "[backend:err] ", line);
    append_log_line_in(target.data_dir, kSidecarStderrLog, line);
  }
  ::close(fd);
}

}  // namespace veskor
