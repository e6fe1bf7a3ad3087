#pragma once

#include <string_view>

#include "export/raw_parts.hpp"

namespace veskor::backend::exporting {

// Every text an exported PDF carries, read from its objects: per page its
// decoded content streams (forms and annotation appearances included) and
// the strings of its annotations; the document's properties and metadata;
// every other object's strings and the decoded text streams (scripts,
// embedded files, form data). The pictures the pages draw are listed as
// "page N picture M", each once.
void read_pdf_objects(std::string_view bytes, RawParts& out);

}  // namespace veskor::backend::exporting
