/*
 * Turns a project's mapping into export text, either an indented JSON document of project fields
 * plus one object per entry, or CSV with a byte-order mark, a header row and one row per entry;
 * both walk mapping.entries in stored order and count occurrences through total_occurrences().
 */
#include "anonymization/mapping_export.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include "util/csv_writer.hpp"

namespace veskor::backend::anonymization {
namespace {

// Six columns, in the same order as the row built in mapping_csv_file; a header and its rows must
// keep equal length.
constexpr std::array<std::string_view, 6> kHeaderEn = {
    "Placeholder", "Original value", "Type", "Label", "Occurrences", "Replaced by"};
constexpr std::array<std::string_view, 6> kHeaderDe = {
    "Platzhalter", "Originalwert", "Typ", "Bezeichnung", "Vorkommen", "Ersetzt durch"};

}  // namespace

std::string mapping_json_file(const ProjectMapping& mapping, std::string_view project_id,
                              std::string_view project_name, std::string_view exported_at) {
  // Starting from an explicit array makes a mapping with no entries export "entries": [] rather
  // than null.
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const MappingRecord& entry : mapping.entries) {
    entries.push_back(
        {{"placeholder", entry.placeholder},
         {"original_text", entry.original_text},
         {"pii_type", entry.pii_type},
         {"label", entry.label},
         {"occurrences", entry.total_occurrences()},
         {"superseded_by", entry.superseded_by ? nlohmann::ordered_json(*entry.superseded_by)
                                               : nlohmann::ordered_json(nullptr)}});
  }
  // ordered_json keeps insertion order, so the project fields come before the entries in the file.
  nlohmann::ordered_json file = {{"project_id", project_id},
                                 {"project_name", project_name},
                                 {"exported_at", exported_at},
                                 {"entry_count", mapping.entries.size()},
                                 {"entries", std::move(entries)}};
  // Indents by two spaces, keeps non-ASCII characters as UTF-8, and replaces invalid UTF-8 bytes
  // with U+FFFD instead of throwing; the file ends with a newline.
  return file.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string mapping_csv_file(const ProjectMapping& mapping, std::string_view language) {
  // Any language other than "de", including an empty one, gets the English header and comma
  // separator.
  const bool german = language == "de";
  const char separator = german ? ';' : ',';
  // The UTF-8 byte-order mark, written before the header.
  std::string out = "\xEF\xBB\xBF";
  util::append_csv_row(out, german ? kHeaderDe : kHeaderEn, separator);
  for (const MappingRecord& entry : mapping.entries) {
    const std::array<std::string, 6> row = {entry.placeholder,
                                            entry.original_text,
                                            entry.pii_type,
                                            entry.label,
                                            std::to_string(entry.total_occurrences()),
                                            entry.superseded_by.value_or("")};
    util::append_csv_row(out, row, separator);
  }
  return out;
}

}  // namespace veskor::backend::anonymization
