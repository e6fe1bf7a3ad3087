#pragma once

#include <optional>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {

// The source PDF with its pages kept: each page its size, rotation,
// pictures, drawings and annotations; on a page where a replaced value
// stands, the value's glyphs are edited out of the content and its
// placeholder drawn in their room, all else as it was. A page whose glyphs
// cannot be placed, or where a value still reads after the edit, has its
// text taken out and drawn again on top at the places poppler reads it at;
// where that cannot be done or still leaves a value, it is set anew from
// its words alone. Either page is named in the file's unresolved surfaces.
// Strings and text streams outside the pages are rewritten and embedded
// files emptied. Nothing when the source cannot be
// opened or rewritten so (damaged beyond repair, locked). Throws
// ExportFailure when the text cannot be drawn.
std::optional<ExportedFile> pdf_with_kept_pages(const ExportSource& source);

// Parts named when a PDF's pages could not be kept at all and its text was
// set anew.
inline constexpr const char* kPdfPagesSetAnew = "pages (set anew: pictures and drawings left out)";

}  // namespace veskor::backend::exporting
