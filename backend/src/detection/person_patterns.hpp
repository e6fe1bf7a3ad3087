#pragma once

#include <vector>

#include "detection/pattern_catalog.hpp"

namespace veskor::backend::detection {

// The patterns of people's names after a salutation ("Frau", "Mr.") or an
// academic or professional title ("Dr.", "Mag.", "Dipl.-Ing."), in the order
// they join the catalog. The titles stay outside the finding, and the finding
// is one name ("Frau Schröder Zeit" finds "Schröder"); a given name and a
// family name after a salutation are found whole through the name lists.
std::vector<BuiltinPattern> person_patterns();

}  // namespace veskor::backend::detection
