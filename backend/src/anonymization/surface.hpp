#pragma once

#include <string>
#include <string_view>

namespace veskor::backend::anonymization {

// The form under which two surfaces count as the same entity, the same rule
// the web page keys label overrides by: the text split at runs of white space
// (as a JavaScript `\s` sees it), empty pieces dropped, the pieces joined by
// one space, then lower-cased. Invalid UTF-8 is compared byte for byte.
std::string normalize_surface(std::string_view text);

// `pii_type`, a vertical bar and the normalised surface.
std::string entity_key(std::string_view pii_type, std::string_view surface);

}  // namespace veskor::backend::anonymization
