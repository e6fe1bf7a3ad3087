#pragma once

#include <optional>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {

// The source PDF with its pages kept: each page its size, rotation,
// pictures, drawings and annotations; on a page where a replaced value
// stands, the text is taken out of the content and drawn again on top at
// the places poppler reads it at, with the values replaced. Strings and
// text streams outside the pages are rewritten the same way and embedded
// files emptied. A page whose text cannot be taken out, or where a value
// still reads after the rewrite, is set anew from its words alone and named
// in the file's unresolved surfaces. Nothing when the source cannot be
// opened or rewritten so (damaged beyond repair, locked). Throws
// ExportFailure when the text cannot be drawn.
std::optional<ExportedFile> pdf_with_kept_pages(const ExportSource& source);

// Parts named when a PDF's pages could not be kept at all and its text was
// set anew.
inline constexpr const char* kPdfPagesSetAnew = "pages (set anew: pictures and drawings left out)";

}  // namespace veskor::backend::exporting
