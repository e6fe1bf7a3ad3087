#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/export_types.hpp"
#include "export/original_values.hpp"

namespace veskor::backend::exporting {

// The pages (from 0) of a PDF whose words, read as the user reads them, or
// whose text, read as the document's extraction reads it, still hold a
// value, each also with the lines that end in a hyphen joined. Read
// one page at a time; `count`, when given, takes the number of pages poppler
// reads (none when it cannot read the file), and `read`, when given, every
// page's text as the extraction reads it, with the digest of the file.
std::vector<std::size_t> pdf_pages_with_values(std::string_view pdf, const OriginalValues& values,
                                               std::size_t* count = nullptr, PdfPagesRead* read = nullptr);

// The digest PdfPagesRead keeps of the bytes it was read from.
std::string pdf_pages_digest(std::string_view pdf);

}  // namespace veskor::backend::exporting
