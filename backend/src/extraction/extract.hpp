#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// Reads the text of an uploaded file. The format is chosen by the file name's
// extension, else by the declared MIME type; the content must then really be
// of that format. Never throws: every failure is an error code.
ExtractionResult extract(std::string_view bytes, std::string_view filename,
                         std::string_view declared_mime,
                         const ExtractionLimits& limits = {});

// What extract() answers for a PDF (its name ending in ".pdf") whose pages
// were read already, each as the extraction reads a page
// (extraction/pdf_text.hpp): the pages are not read again.
ExtractionResult extract_pdf_read(std::string_view bytes, const std::vector<std::string>& page_texts,
                                  const ExtractionLimits& limits = {});

}  // namespace veskor::backend::extraction
