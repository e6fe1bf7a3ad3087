#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// Reads the text of an uploaded file. The format is chosen by the file name's
// extension, else by the declared MIME type; the content must then really be
// of that format. Never throws: every failure is an error code.
ExtractionResult extract(std::string_view bytes, std::string_view filename,
                         std::string_view declared_mime,
                         const ExtractionLimits& limits = {});

}  // namespace veskor::backend::extraction
