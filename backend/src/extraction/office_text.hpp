#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// Word-processing documents: paragraphs become lines, a table row becomes one
// line with its cells separated by tabs.
ExtractionResult extract_docx(std::string_view bytes, const ExtractionLimits& limits);
ExtractionResult extract_odt(std::string_view bytes, const ExtractionLimits& limits);

}  // namespace veskor::backend::extraction
