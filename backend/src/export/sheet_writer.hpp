#pragma once

#include <string_view>
#include <vector>

#include "export/export_types.hpp"
#include "export/package_parts.hpp"

namespace veskor::backend::exporting {

// The workbook with the replacements made cell by cell: a changed cell
// becomes an inline string (its formula dropped, so a recalculation cannot
// bring the value back), shared strings no cell uses any more are emptied,
// a changed sheet name keeps only the characters a sheet name may hold.
// Comments, headers, footers, formulas and properties are searched for the
// surfaces. Throws ExportFailure.
ExportedFile write_xlsx(const ExportSource& source);

// What a reader of the workbook could see outside the cell values and sheet
// names that text extraction reads.
std::vector<PartText> xlsx_text_outside_body(std::string_view bytes);

}  // namespace veskor::backend::exporting
