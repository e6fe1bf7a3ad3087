#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// An RFC 822 message: the headers From, To, Cc, Subject and Date as lines,
// a blank line, then the plain-text body (the HTML body reduced to text when
// there is no plain one). Attachments are not read; they are named in a warning.
ExtractionResult extract_eml(std::string_view bytes, const ExtractionLimits& limits);

}  // namespace veskor::backend::extraction
