#pragma once

#include "export/export_format.hpp"
#include "export/export_quality.hpp"
#include "export/export_types.hpp"

namespace veskor::backend::exporting {

// Makes the file of the format from the source (the format must be
// available for the source's MIME type). Throws ExportFailure.
ExportedFile export_document(const ExportSource& source, ExportFormat format);

}  // namespace veskor::backend::exporting
