#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// Resident memory of this process, for the memory benchmarks and the tests
// that bound what a refused file may cost.
namespace veskor::backend::testing {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
inline long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// Starts a new peak at the current resident size.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace veskor::backend::testing
