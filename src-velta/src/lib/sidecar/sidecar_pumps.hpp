// The two threads that copy the backend's standard output and standard error
// line by line to the host's standard error and to the backend log files;
// the stdout pump also hands the first listener announcement to the launch.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/sidecar/sidecar_channel.hpp"

namespace veskor {

inline constexpr std::size_t kPumpBufferBytes = 8192;
inline constexpr const char* kSidecarStdoutLog = "sidecar-stdout.log";
inline constexpr const char* kSidecarStderrLog = "sidecar-stderr.log";

// Reads a pipe line by line through one 8192-byte buffer. A line ends at a
// line feed, which is removed together with one carriage return right before
// it; the bytes after the last line feed form a last line at the end of the
// pipe. A line has no length limit.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buffer_(kPumpBufferBytes) {}

  // The next line; false at the end of the pipe or on a read error (an
  // incomplete line is then dropped).
  bool next(std::string& line);

 private:
  bool refill();

  int fd_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool finished_ = false;
  bool read_error_ = false;
};

// Where the pumps copy to: a console stream and the data directory whose
// `logs` folder holds the log files.
struct PumpTarget {
  std::FILE* console = stderr;
  std::filesystem::path data_dir;
};

// Each pump owns its pipe end and closes it when it stops: at the end of the
// pipe, on a read error, or at a line that is not valid UTF-8.
void pump_sidecar_stdout(int fd, BoundSender sender);
void pump_sidecar_stderr(int fd);

void pump_sidecar_stdout_to(int fd, BoundSender sender, const PumpTarget& target);
void pump_sidecar_stderr_to(int fd, const PumpTarget& target);

}  // namespace veskor
