/*
 * Writes each message as one prefixed line on stderr, built whole first and written under a mutex
 * so lines from different threads do not interleave.
 */
#include "log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace veskor::backend {

void log_line(std::string_view message) {
  static std::mutex stderr_mutex;
  std::string line = "veskor-backend: ";
  line.append(message);
  line.push_back('\n');
  std::lock_guard lock(stderr_mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace veskor::backend
