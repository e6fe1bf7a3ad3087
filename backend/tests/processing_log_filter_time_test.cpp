/*
 * Checks normalized_filter_time against a table: a valid date or date-time comes back as a full
 * UTC timestamp with seconds and a trailing Z, and anything off the calendar or clock, or not
 * zero-padded, comes back empty.
 */
#include <gtest/gtest.h>

#include "processing_log/filter_time.hpp"

namespace veskor::backend::processing_log {
namespace {

TEST(LogFilterTime, ReadsRealMomentsAndRefusesImpossibleOnes) {
  // A date alone gains midnight, missing seconds become zero, and a fractional second is cut off
  // rather than rounded, so .999 stays in the same second.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"2024-01-01", "2024-01-01T00:00:00Z"},
      {"2024-01-01T13:45", "2024-01-01T13:45:00Z"},
      {"2024-01-01T23:59:59.999Z", "2024-01-01T23:59:59Z"},
      {"2024-02-29", "2024-02-29T00:00:00Z"},  // a leap year
      {"2000-02-29", "2000-02-29T00:00:00Z"},  // divisible by 400
      {"2024-12-31T00:00:00", "2024-12-31T00:00:00Z"},
      {"2024-04-30", "2024-04-30T00:00:00Z"},
      {"2024-00-01", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"2023-02-29", std::nullopt},  // not a leap year
      {"1900-02-29", std::nullopt},  // divisible by 100, not by 400
      {"2024-01-01T24:00", std::nullopt},
      {"2024-01-01T99:99", std::nullopt},
      {"2024-01-01T12:60", std::nullopt},
      {"2024-01-01T12:00:60", std::nullopt},
      {"2024-01-01T12:00:99Z", std::nullopt},
      {"yesterday", std::nullopt},
      {"2024-1-01", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(normalized_filter_time(value), expected) << value;
  }
}

}  // namespace
}  // namespace veskor::backend::processing_log
