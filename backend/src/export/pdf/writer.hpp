#pragma once

#include <string>
#include <string_view>

#include "export/pdf/page_geometry.hpp"

namespace veskor::backend::exporting {

// The anonymized text set anew as a PDF on pages of the given size and
// margins (A4 and 2 cm unless told): one font, with fontconfig's fallback
// fonts for the scripts it lacks, the text's own line breaks kept and long
// lines wrapped. The original's layout is not carried over. Throws
// ExportFailure when the PDF cannot be made.
std::string pdf_from_text(std::string_view text, const PageGeometry& page = {});

}  // namespace veskor::backend::exporting
