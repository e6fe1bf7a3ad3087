#pragma once

// The processing log as a file: CSV (comma, or semicolon for German) or a PDF
// set with the export's PDF writer. Header texts in English or German.

#include <string>
#include <string_view>
#include <vector>

#include "processing_log/log_entry.hpp"

namespace veskor::backend::processing_log {

std::string log_csv_file(const std::vector<LogEntry>& entries, std::string_view language);
// Throws exporting::ExportFailure when the PDF cannot be made.
std::string log_pdf_file(const std::vector<LogEntry>& entries, std::string_view language,
                         std::string_view chain_status, std::string_view generated_at);

}  // namespace veskor::backend::processing_log
