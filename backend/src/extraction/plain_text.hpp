#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// TXT and CSV: the encoding is taken from a byte order mark or guessed, the
// text converted to UTF-8 as it is (a CSV keeps its separators and quotes).
ExtractionResult extract_plain_text(std::string_view bytes, const char* method);

}  // namespace veskor::backend::extraction
