/*
 * Wraps one ValueMatcher built from the original values, so every search reuses it.
 */
#include "export/original_values.hpp"

namespace veskor::backend::exporting {

OriginalValues::OriginalValues(const std::vector<std::string>& originals) : matcher_(originals) {}

bool OriginalValues::found_in(std::string_view text) const { return matcher_.found_in(text); }

}  // namespace veskor::backend::exporting
