#pragma once

#include <string>

namespace veskor::backend::util {

// The current time as ISO 8601 UTC text, such as "2026-12-14T18:30:00Z".
std::string now_iso8601();

}  // namespace veskor::backend::util
