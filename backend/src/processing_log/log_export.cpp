// CSV and PDF files of the processing log.
#include "processing_log/log_export.hpp"

#include <array>

#include "export/pdf/writer.hpp"
#include "util/csv_writer.hpp"

namespace veskor::backend::processing_log {
namespace {

// Both headers follow the column order of the rows built in log_csv_file.
constexpr std::array<std::string_view, 8> kHeaderEn = {
    "Seq", "Time", "Operation", "Project", "Project ID", "Document", "Document ID", "Details"};
constexpr std::array<std::string_view, 8> kHeaderDe = {
    "Nr.", "Zeit", "Vorgang", "Projekt", "Projekt-ID", "Dokument", "Dokument-ID", "Details"};

// A details object becomes "key=value" pairs joined by " · ", with strings unquoted and other
// values as JSON text; {"format":"pdf","count":3} gives "format=pdf · count=3". Missing,
// unparsable or non-object details give an empty cell.
std::string details_text(const LogEntry& entry) {
  if (!entry.details_json) return {};
  const auto details = nlohmann::ordered_json::parse(*entry.details_json, nullptr, false);
  if (!details.is_object()) return {};
  std::string out;
  for (const auto& [key, value] : details.items()) {
    if (!out.empty()) out += " · ";
    out += key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
  }
  return out;
}

}  // namespace

// German output uses a semicolon as separator and German headers; any other language gives commas
// and English headers.
std::string log_csv_file(const std::vector<LogEntry>& entries, std::string_view language) {
  const bool german = language == "de";
  const char separator = german ? ';' : ',';
  // The file begins with the UTF-8 byte order mark.
  std::string out = "\xEF\xBB\xBF";
  util::append_csv_row(out, german ? kHeaderDe : kHeaderEn, separator);
  for (const LogEntry& entry : entries) {
    // Absent optional fields become empty cells, so every row has eight cells.
    const std::array<std::string, 8> row = {std::to_string(entry.seq),
                                            entry.created_at,
                                            entry.operation,
                                            entry.project_name.value_or(""),
                                            entry.project_id.value_or(""),
                                            entry.document_filename.value_or(""),
                                            entry.document_id.value_or(""),
                                            details_text(entry)};
    util::append_csv_row(out, row, separator);
  }
  return out;
}

// The PDF is made from plain text: four header lines, a blank line, then one line per entry.
std::string log_pdf_file(const std::vector<LogEntry>& entries, std::string_view language,
                         std::string_view chain_status, std::string_view generated_at) {
  const bool german = language == "de";
  std::string text = german ? "Verarbeitungsprotokoll\n" : "Processing log\n";
  text += (german ? "Erstellt: " : "Generated: ") + std::string(generated_at) + "\n";
  text += (german ? "Kette: " : "Chain: ") + std::string(chain_status) + "\n";
  text += (german ? "Einträge: " : "Entries: ") + std::to_string(entries.size()) + "\n\n";
  for (const LogEntry& entry : entries) {
    text += "#" + std::to_string(entry.seq) + "  " + entry.created_at + "  " + entry.operation;
    if (entry.project_name || entry.project_id) {
      // A project is shown by its name, or by its id when the name is absent; the document below
      // works the same with the file name and the id.
      text += "  " + entry.project_name.value_or(entry.project_id.value_or(""));
    }
    if (entry.document_filename || entry.document_id) {
      text += "  " + entry.document_filename.value_or(entry.document_id.value_or(""));
    }
    const std::string details = details_text(entry);
    if (!details.empty()) text += "  " + details;
    text += "\n";
  }
  return exporting::pdf_from_text(text);
}

}  // namespace veskor::backend::processing_log
