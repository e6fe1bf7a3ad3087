/*
 * Maps export formats to and from their words and decides which formats a document's MIME type
 * allows. Both lookups walk the same kWords table. Availability compares a normalized MIME type
 * against the type or types each format accepts.
 */
#include "export/export_format.hpp"

#include <array>
#include <utility>

namespace veskor::backend::exporting {
namespace {

constexpr std::array<std::pair<ExportFormat, std::string_view>, 8> kWords{{
    {ExportFormat::Txt, "txt"}, {ExportFormat::Docx, "docx"}, {ExportFormat::Pdf, "pdf"},
    {ExportFormat::Eml, "eml"}, {ExportFormat::Csv, "csv"}, {ExportFormat::Rtf, "rtf"},
    {ExportFormat::Odt, "odt"}, {ExportFormat::Xlsx, "xlsx"}}};

// The MIME type without parameters such as charset, lower-cased.
std::string bare_type(std::string_view mime) {
  // Example: "Text/CSV ; charset=utf-8" becomes "text/csv": cut at ';', trailing spaces dropped,
  // ASCII capitals lowered. Leading spaces are kept.
  std::string out(mime.substr(0, mime.find(';')));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

}  // namespace

std::optional<ExportFormat> parse_export_format(std::string_view word) {
  for (const auto& [format, name] : kWords) {
    // Matching is exact and case-sensitive, so "TXT" finds nothing.
    if (name == word) return format;
  }
  return std::nullopt;
}

std::string_view format_word(ExportFormat format) {
  for (const auto& [f, name] : kWords) {
    if (f == format) return name;
  }
  // Reached only for a format missing from kWords, which then answers "txt".
  return "txt";
}

bool format_available(ExportFormat format, std::string_view mime_type) {
  const std::string type = bare_type(mime_type);
  switch (format) {
    case ExportFormat::Txt: return true;
    case ExportFormat::Docx: return type == "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    case ExportFormat::Pdf: return type == "application/pdf";
    case ExportFormat::Eml: return type == "message/rfc822" || type == "application/vnd.ms-outlook";
    case ExportFormat::Csv: return type == "text/csv";
    case ExportFormat::Rtf: return type == "application/rtf" || type == "text/rtf";
    case ExportFormat::Odt: return type == "application/vnd.oasis.opendocument.text";
    case ExportFormat::Xlsx: return type == "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  }
  // Reached only for a value outside the enumerators.
  return false;
}

}  // namespace veskor::backend::exporting
