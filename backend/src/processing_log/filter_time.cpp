// Normalises the date-time values of the processing log's filters.
#include "processing_log/filter_time.hpp"

#include <regex>

namespace veskor::backend::processing_log {

std::optional<std::string> normalized_filter_time(const std::string& value) {
  static const std::regex kForm(R"((\d{4}-\d{2}-\d{2})(?:T(\d{2}:\d{2})(:\d{2})?(?:\.\d{1,9})?Z?)?)");
  if (value.size() > 40) return std::nullopt;
  std::smatch match;
  if (!std::regex_match(value, match, kForm)) return std::nullopt;
  std::string out = match[1].str() + "T";
  out += match[2].matched ? match[2].str() : "00:00";
  out += match[3].matched ? match[3].str() : ":00";
  return out + "Z";
}

}  // namespace veskor::backend::processing_log
