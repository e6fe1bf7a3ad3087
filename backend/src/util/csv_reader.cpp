// Reading CSV text through libcsv.
#include "util/csv_reader.hpp"

#include <csv.h>

#include <memory>
#include <stdexcept>

#include "util/csv_formula_guard.hpp"

namespace veskor::backend::util {
namespace {

// State the two libcsv callbacks share through their context pointer: the record limit, the result
// being built, and the fields of the record in progress.
struct Collector {
  std::size_t max_records;
  CsvRead read;
  CsvRecord current;
};

void on_field(void* data, std::size_t size, void* context) {
  auto& c = *static_cast<Collector*>(context);
  // A null `data` is taken as an empty field rather than read.
  c.current.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
}

void on_record_end(int, void* context) {
  auto& c = *static_cast<Collector*>(context);
  // Past the limit a record is dropped and only flagged; `current` is cleared either way, so the
  // next record starts empty.
  if (c.read.records.size() < c.max_records) {
    c.read.records.push_back(std::move(c.current));
  } else {
    c.read.truncated = true;
  }
  c.current.clear();
}

}  // namespace

CsvRead read_csv(std::string_view text, char separator, std::size_t max_records) {
  csv_parser parser;
  // Not strict: a stray quote inside an unquoted field is kept as text,
  // the way spreadsheet programs read such files.
  if (csv_init(&parser, 0) != 0) throw std::runtime_error("csv parser could not be set up");
  // Frees the parser on every way out after a successful init, the throw below included.
  std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, [](csv_parser* p) { csv_free(p); });
  csv_set_delim(&parser, static_cast<unsigned char>(separator));
  Collector collector{max_records, {}, {}};
  // csv_parse returns how many bytes it took in; fewer than the whole text means it stopped on an
  // error.
  if (csv_parse(&parser, text.data(), text.size(), on_field, on_record_end, &collector) != text.size()) {
    throw std::runtime_error(std::string("csv could not be read: ") + csv_strerror(csv_error(&parser)));
  }
  // Ends the last field and record when the text does not close them with a line break; without
  // this that record would be lost.
  csv_fini(&parser, on_field, on_record_end, &collector);
  return std::move(collector.read);
}

std::string_view csv_field_value(std::string_view field) {
  // Only one apostrophe comes off, and only where the rest still starts like a formula: "''=x"
  // gives "'=x", while "'x" stays as written.
  if (has_formula_guard(field)) field.remove_prefix(1);
  return field;
}

}  // namespace veskor::backend::util
