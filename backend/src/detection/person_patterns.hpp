#pragma once

#include <vector>

#include "detection/pattern_catalog.hpp"

namespace veskor::backend::detection {

// The patterns of people's names after a salutation ("Frau", "Mr.") or an
// academic or professional title ("Dr.", "Mag.", "Dipl.-Ing."), in the order
// they join the catalog. The titles stay outside the finding; a second word
// joins the name only when the first is a given name, so "Frau Schröder Zeit"
// finds "Schröder" alone.
std::vector<BuiltinPattern> person_patterns();

}  // namespace veskor::backend::detection
