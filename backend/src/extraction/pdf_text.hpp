#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// The text layer of a PDF, page by page (pages separated by a blank line).
// A locked file answers PASSWORD_PROTECTED; a file without any text layer
// SCANNED_DOCUMENT, as no text recognition is available here.
ExtractionResult extract_pdf(std::string_view bytes, const ExtractionLimits& limits);

}  // namespace veskor::backend::extraction
