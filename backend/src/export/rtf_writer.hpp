#pragma once

#include <string_view>
#include <vector>

#include "export/export_types.hpp"
#include "export/package_parts.hpp"

namespace veskor::backend::exporting {

// The RTF document with the replacements written into its source: in the
// text (the body and the document information's text fields) by position (a
// finding split by formatting keeps the formatting words and loses only its
// characters), in hidden text by searching the surfaces (percent-encoded
// forms too), in field instructions as in any link target
// (export/link_targets.hpp); the author and operator fields are emptied.
// Everything else stays as it was. The copy is read again and must hold the
// text meant, character for character. Throws ExportFailure.
ExportedFile write_rtf(const ExportSource& source);

// The text of the hidden destinations, which text extraction does not read;
// the field instructions marked as link targets.
std::vector<PartText> rtf_text_outside_body(std::string_view bytes);

}  // namespace veskor::backend::exporting
