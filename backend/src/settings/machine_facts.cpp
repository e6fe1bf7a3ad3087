/*
 * Measures the machine with sysinfo and turns total memory into GB and a compute profile, then
 * reads the crash-reporting environment switch.
 */
#include "settings/machine_facts.hpp"

#include <sys/sysinfo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace veskor::backend::settings {

std::string profile_for_memory(double ram_gb) {
  // Rounds before comparing: 47.6 becomes 48, giving "ultra"; 15.4 becomes 15, giving "light".
  const double whole = std::round(ram_gb);
  if (whole >= 48) return "ultra";
  if (whole >= 32) return "performance";
  if (whole >= 16) return "standard";
  return "light";
}

double memory_gb(std::uint64_t bytes) {
  const double gib = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
  // Example: 8,300,000,000 bytes is about 7.73 GiB, which rounds to 7.7.
  return std::round(gib * 10.0) / 10.0;
}

bool crash_reporting_offered(const char* surface_value) {
  return surface_value == nullptr || std::strcmp(surface_value, "0") != 0;
}

MachineFacts measure_machine_facts() {
  MachineFacts facts;
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    // totalram counts units of mem_unit bytes; both are widened to 64 bits before multiplying.
    facts.system_ram_gb = memory_gb(static_cast<std::uint64_t>(info.totalram) *
                                    static_cast<std::uint64_t>(info.mem_unit));
  }
  facts.detected_profile = profile_for_memory(facts.system_ram_gb);
  facts.gpu_available = false;
  facts.crash_reporting_available =
      crash_reporting_offered(std::getenv("VESKOR_CRASH_REPORTING_SURFACE"));
  return facts;
}

}  // namespace veskor::backend::settings
