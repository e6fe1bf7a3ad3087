#pragma once

#include <cstdint>
#include <string>

#include "settings/settings_record.hpp"

namespace veskor::backend::settings {

// The compute profile for a machine with this much memory (in whole GB):
// "ultra" from 48 GB, "performance" from 32, "standard" from 16, else "light".
std::string profile_for_memory(double ram_gb);

// Memory in GB as machines are sold (counted in units of 2^30 bytes),
// rounded to one decimal.
double memory_gb(std::uint64_t bytes);

// Measures this machine. This service runs its engines on the processor
// only, so it reports no usable GPU. Crash reporting is offered unless
// VESKOR_CRASH_REPORTING_SURFACE is exactly "0", the value that also stops
// the host from writing reports.
MachineFacts measure_machine_facts();

// Whether VESKOR_CRASH_REPORTING_SURFACE leaves crash reporting on offer.
bool crash_reporting_offered(const char* surface_value);

}  // namespace veskor::backend::settings
