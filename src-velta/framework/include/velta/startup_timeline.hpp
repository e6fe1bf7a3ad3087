#pragma once
// An opt-in record of when each start-up step happened, for the start-up
// benchmark and the first-frame test. When VESKOR_STARTUP_TIMELINE names a
// file, every mark appends one line "<wall-clock ms since 1970> <step>" to it;
// without the variable a mark costs one flag check.
#include <string_view>

namespace velta {

// Appends a line for `step` (no spaces needed, any text works) when enabled.
void timeline_mark(std::string_view step);
// The same for a moment measured elsewhere (wall-clock ms since 1970).
void timeline_mark_at(double epoch_ms, std::string_view step);

// Whether marks are written; read once from the environment.
bool timeline_enabled();

}  // namespace velta
