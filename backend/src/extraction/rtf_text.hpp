#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// The visible text of an RTF document: paragraphs as lines, table cells as
// tabs, \uN and \'hh escapes decoded (the latter in the document's or the
// current font's code page); font, colour and style tables, document
// information, pictures and other hidden destinations left out.
ExtractionResult extract_rtf(std::string_view bytes, const ExtractionLimits& limits);

}  // namespace veskor::backend::extraction
