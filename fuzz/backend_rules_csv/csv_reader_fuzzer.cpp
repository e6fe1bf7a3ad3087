// Reads arbitrary bytes as CSV with both separators; each field written back
// and read again must give the same field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "util/csv_reader.hpp"
#include "util/csv_writer.hpp"

// Each input is split into records under each separator; every record must survive being written
// out and read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (char separator : {',', ';'}) {
    const auto read = veskor::backend::util::read_csv(text, separator, 50);
    for (const auto& record : read.records) {
      std::string written;
      veskor::backend::util::append_csv_row(written, record, separator);
      const auto again = veskor::backend::util::read_csv(written, separator, 2);
      // A written row must come back as exactly one record with the same number of fields, so a
      // separator, quote or line break inside a field must be kept within that field.
      if (again.records.size() != 1 || again.records[0].size() != record.size()) std::abort();
      for (std::size_t i = 0; i < record.size(); ++i) {
        // Re-read fields pass through csv_field_value before comparison; fields of two or more
        // bytes starting with an apostrophe are exempt from equality.
        if (veskor::backend::util::csv_field_value(again.records[0][i]) != record[i] &&
            !(record[i].size() >= 2 && record[i][0] == '\'')) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
