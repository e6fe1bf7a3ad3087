#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::exporting {

enum class ExportFormat { Txt, Docx, Pdf, Eml, Csv, Rtf, Odt, Xlsx };

// The format named by its word ("txt", "docx", ...), exactly as the page sends it.
std::optional<ExportFormat> parse_export_format(std::string_view word);
std::string_view format_word(ExportFormat format);

// Whether a document of this MIME type can be exported in the format: txt
// always, every other format only for documents of its own type (an Outlook
// message as e-mail).
bool format_available(ExportFormat format, std::string_view mime_type);

}  // namespace veskor::backend::exporting
