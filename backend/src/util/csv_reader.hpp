#pragma once

// Reads CSV text into records with libcsv: quoted fields may hold the
// separator, quotes and line breaks; CR LF and LF both end a record; empty
// lines give no record. The counterpart of csv_writer.hpp.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::util {

using CsvRecord = std::vector<std::string>;

struct CsvRead {
  std::vector<CsvRecord> records;
  // True when the text held more than the `max_records` asked for; the
  // records past the limit are not kept.
  bool truncated = false;
};

// Parses `text` with `separator`; keeps at most `max_records` records.
CsvRead read_csv(std::string_view text, char separator, std::size_t max_records);

// A field as it was before csv_field() defused it: the one apostrophe
// csv_field() put in front is taken off again (see csv_formula_guard.hpp).
std::string_view csv_field_value(std::string_view field);

}  // namespace veskor::backend::util
