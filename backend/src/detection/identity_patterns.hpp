#pragma once

#include <vector>

#include "detection/pattern_catalog.hpp"

namespace veskor::backend::detection {

// The patterns of social security numbers, identity documents, bank accounts
// and phone numbers written after their cue words ("passport number",
// "Kontonummer", "call"), in the order they join the catalog.
std::vector<BuiltinPattern> identity_patterns();

}  // namespace veskor::backend::detection
