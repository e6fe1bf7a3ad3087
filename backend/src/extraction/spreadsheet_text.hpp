#pragma once

#include <string_view>

#include "extraction/extracted_document.hpp"

namespace veskor::backend::extraction {

// An XLSX workbook: each sheet's rows as lines with tab-separated cells,
// sheets in workbook order, each introduced by its name and separated by a
// blank line. Beyond the cell limit the rest is left out with a warning.
ExtractionResult extract_xlsx(std::string_view bytes, const ExtractionLimits& limits);

}  // namespace veskor::backend::extraction
