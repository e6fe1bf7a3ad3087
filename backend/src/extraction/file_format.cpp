/*
 * Maps file names and declared MIME types to the supported formats through one table, which also
 * gives each format its recorded MIME type. The extension wins. The MIME type is consulted only
 * when there is no dot or the extension is not in the table.
 */
#include "extraction/file_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace veskor::backend::extraction {
namespace {

struct FormatRow {
  FileFormat format;
  std::string_view extension;
  std::string_view mime;
};

// One row per format. Each extension and MIME type appears once, so every lookup finds at most one
// row.
constexpr std::array<FormatRow, 9> kFormats{{
    {FileFormat::Txt, "txt", "text/plain"},
    {FileFormat::Csv, "csv", "text/csv"},
    {FileFormat::Rtf, "rtf", "application/rtf"},
    {FileFormat::Odt, "odt", "application/vnd.oasis.opendocument.text"},
    {FileFormat::Xlsx, "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {FileFormat::Pdf, "pdf", "application/pdf"},
    {FileFormat::Docx, "docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {FileFormat::Eml, "eml", "message/rfc822"},
    {FileFormat::Msg, "msg", "application/vnd.ms-outlook"},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<FileFormat> format_of(std::string_view filename, std::string_view declared_mime) {
  // Only the text after the last dot counts, so "report.pdf.txt" is Txt. A trailing dot gives an
  // empty extension, which matches no row.
  const auto dot = filename.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string extension = lower(filename.substr(dot + 1));
    for (const auto& row : kFormats) {
      if (row.extension == extension) return row.format;
    }
  }
  // Parameters after ';' are cut, spaces trimmed and case folded: " Text/Plain; charset=utf-8"
  // becomes "text/plain".
  const std::string mime = lower(trim(declared_mime.substr(0, declared_mime.find(';'))));
  // A second RTF type, accepted besides the one in the table.
  if (mime == "text/rtf") return FileFormat::Rtf;
  for (const auto& row : kFormats) {
    if (row.mime == mime) return row.format;
  }
  return std::nullopt;
}

std::string_view mime_type_of(FileFormat format) {
  for (const auto& row : kFormats) {
    if (row.format == format) return row.mime;
  }
  // Reached only for a format that has no row in the table.
  return "application/octet-stream";
}

}  // namespace veskor::backend::extraction
