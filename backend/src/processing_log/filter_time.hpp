#pragma once

// Reading the date-time values of the processing log's filters.

#include <optional>
#include <string>

namespace veskor::backend::processing_log {

// A date-time filter value as clients send it: "YYYY-MM-DD" or
// "YYYY-MM-DDTHH:MM[:SS[.fraction]]" with an optional "Z", read as UTC.
// Answers the stored form ("YYYY-MM-DDTHH:MM:SSZ"), or nothing when it is
// none of these.
std::optional<std::string> normalized_filter_time(const std::string& value);

}  // namespace veskor::backend::processing_log
