#pragma once

// Writes CSV files the way every export of this service does: each field in
// double quotes (inner quotes doubled), a leading character a spreadsheet
// would read as a formula defused with an apostrophe, rows ended by CRLF.

#include <string>
#include <string_view>

namespace veskor::backend::util {

std::string csv_field(std::string_view value);

template <typename Row>
void append_csv_row(std::string& out, const Row& fields, char separator) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) out.push_back(separator);
    out += csv_field(field);
    first = false;
  }
  out += "\r\n";
}

}  // namespace veskor::backend::util
