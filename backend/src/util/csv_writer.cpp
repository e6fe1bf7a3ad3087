// The quoting of one CSV field for the exports of this service.
#include "util/csv_writer.hpp"

#include "util/csv_formula_guard.hpp"

namespace veskor::backend::util {

std::string csv_field(std::string_view value) {
  std::string field = "\"";
  if (needs_formula_guard(value)) field.push_back('\'');
  for (char c : value) {
    if (c == '"') field.push_back('"');
    field.push_back(c);
  }
  field.push_back('"');
  return field;
}

}  // namespace veskor::backend::util
