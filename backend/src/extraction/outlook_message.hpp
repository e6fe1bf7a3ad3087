#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// An Outlook message file: the headers From, To, Cc, Subject and Date as
// lines, a blank line, then the body (plain text, else the HTML body reduced
// to text, else the compressed RTF body). Attachments are named in a warning.
ExtractionResult extract_msg(std::string_view bytes, const ExtractionLimits& limits);

}  // namespace veskor::backend::extraction
