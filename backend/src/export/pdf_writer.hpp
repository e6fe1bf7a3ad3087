#pragma once

#include <string>
#include <string_view>

namespace veskor::backend::exporting {

// The anonymized text set anew as a PDF: A4 pages, one font, the text's own
// line breaks kept and long lines wrapped. The original's layout is not
// carried over. Throws ExportFailure when the PDF cannot be made.
std::string pdf_from_text(std::string_view text);

}  // namespace veskor::backend::exporting
