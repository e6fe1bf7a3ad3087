#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "extraction/extracted_document.hpp"

namespace poppler {
class page;
}

namespace veskor::backend::extraction {

// The text layer of a PDF, page by page (pages separated by a blank line).
// A locked file answers PASSWORD_PROTECTED; a file without any text layer
// SCANNED_DOCUMENT, as no text recognition is available here.
ExtractionResult extract_pdf(std::string_view bytes, const ExtractionLimits& limits);

// The same answer for a PDF whose pages were read already (`page_texts`,
// each as pdf_page_text reads it, one for every page of an unlocked file
// poppler reads): its pages are not read again.
ExtractionResult extract_pdf_pages_read(std::string_view bytes, const std::vector<std::string>& page_texts,
                                        const ExtractionLimits& limits);

// One page's text as the extraction above reads it: in reading order, or in
// the order of its content where reading order loses words (poppler reads
// glyphs drawn over one another once in reading order only), letters set
// apart with spaces joined.
std::string pdf_page_text(const poppler::page& page);

// PDF text as it reads across line ends: each line that ends in a hyphen
// joined to the next, once with the hyphen kept ("15-" / "19" reads
// "15-19", a link broken after its hyphen reads whole) and once without it
// (a hyphenated word reads whole), the two readings one after the other.
// Empty when no line ends in a hyphen.
std::string lines_joined_at_hyphens(std::string_view text);

}  // namespace veskor::backend::extraction
