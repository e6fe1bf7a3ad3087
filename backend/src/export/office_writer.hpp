#pragma once

#include <string_view>
#include <vector>

#include "export/export_types.hpp"
#include "export/package_parts.hpp"

namespace veskor::backend::exporting {

enum class OfficeKind { Docx, Odt };

// A word-processing document with the replacements made inside its XML: in
// the body by position (a finding that spans several runs is merged into the
// first), elsewhere (headers, footers, notes, comments, properties, deleted
// revisions, field codes) by searching the surfaces. Every other byte of the
// package stays as it was. Throws ExportFailure.
ExportedFile write_office(const ExportSource& source, OfficeKind kind);

// What a reader of the file could see outside the text extraction reads:
// the other parts, the body's hidden pieces and attribute values.
std::vector<PartText> office_text_outside_body(std::string_view bytes, OfficeKind kind);

}  // namespace veskor::backend::exporting
