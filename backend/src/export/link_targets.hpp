#pragma once

#include <string>
#include <vector>

#include "export/text_spans.hpp"

// Link targets (an e-mail's HTML links, an RTF hyperlink field's
// instruction) write a value percent-encoded; the writers replace it in that
// form too and the check reads targets with their escapes undone.
namespace veskor::backend::exporting {

// The surfaces with their percent-encoded forms added (a space as "%20" and
// as "+", the query form), each replaced by the placeholder in the same
// encoding.
std::vector<SurfaceReplacement> with_url_forms(const std::vector<SurfaceReplacement>& surfaces);

// Percent escapes undone, as a link target reads to a person.
std::string unescaped(const std::string& text);

}  // namespace veskor::backend::exporting
