/*
 * Reads the current time once and formats it as UTC to whole seconds, ending in "Z".
 */
#include "util/clock_text.hpp"

#include <ctime>

namespace veskor::backend::util {

std::string now_iso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

}  // namespace veskor::backend::util
