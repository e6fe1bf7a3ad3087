#pragma once

#include <string>
#include <string_view>

#include "anonymization/project_mapping.hpp"

namespace veskor::backend::anonymization {

// The project's mapping as a file for the user's records, every entry
// (superseded ones included) in the order it was made.

// JSON: {project_id, project_name, exported_at, entry_count, entries: [{placeholder,
// original_text, pii_type, label, occurrences, superseded_by}]}, indented.
std::string mapping_json_file(const ProjectMapping& mapping, std::string_view project_id,
                              std::string_view project_name, std::string_view exported_at);

// CSV for spreadsheets: UTF-8 with a byte-order mark, a header row in the
// language ("de" or "en"), fields separated by ";" for German and "," for
// English, every field quoted. A value that a spreadsheet would read as a
// formula (starting with =, +, -, @, tab or carriage return) gets a leading
// apostrophe.
std::string mapping_csv_file(const ProjectMapping& mapping, std::string_view language);

}  // namespace veskor::backend::anonymization
