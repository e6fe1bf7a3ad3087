#pragma once

#include <optional>
#include <string_view>

namespace veskor::backend::extraction {

enum class FileFormat { Txt, Csv, Rtf, Odt, Xlsx, Pdf, Docx, Eml, Msg };

// The format named by the file name's last extension (any letter case), else
// by the declared MIME type (parameters such as charset ignored).
std::optional<FileFormat> format_of(std::string_view filename, std::string_view declared_mime);

// The MIME type a document of this format is recorded with.
std::string_view mime_type_of(FileFormat format);

}  // namespace veskor::backend::extraction
