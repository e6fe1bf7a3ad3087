#pragma once

#include <string_view>
#include <vector>

#include "detection/overlap.hpp"

namespace veskor::backend::detection {

// Whether the dotted quad at `span` reads as a version number: its sentence,
// before it, speaks of a version, release, build, firmware or update and
// nothing in it speaks of a network ("danach läuft 2.10.0.1 stabil" after
// "Update auf Version 1.2.3.4" in the same sentence).
bool reads_as_version_number(std::string_view text, ByteSpan span);

// Drops the IPv4 candidates that read as version numbers and whose parts
// all stay below 100.
void drop_version_numbers(std::string_view text, std::vector<Candidate>& found);

}  // namespace veskor::backend::detection
