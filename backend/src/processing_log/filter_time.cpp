// Normalises the date-time values of the processing log's filters.
#include "processing_log/filter_time.hpp"

#include <regex>

namespace veskor::backend::processing_log {
namespace {

int number_at(const std::string& text, std::size_t at, std::size_t digits) {
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// "YYYY-MM-DDTHH:MM:SS" names a moment on the calendar: a month 1 to 12, a
// day that month has, an hour below 24 and minutes and seconds below 60.
bool is_real_moment(const std::string& stored) {
  const int year = number_at(stored, 0, 4);
  const int month = number_at(stored, 5, 2);
  const int day = number_at(stored, 8, 2);
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  return number_at(stored, 11, 2) < 24 && number_at(stored, 14, 2) < 60 &&
         number_at(stored, 17, 2) < 60;
}

}  // namespace

std::optional<std::string> normalized_filter_time(const std::string& value) {
  static const std::regex kForm(R"((\d{4}-\d{2}-\d{2})(?:T(\d{2}:\d{2})(:\d{2})?(?:\.\d{1,9})?Z?)?)");
  if (value.size() > 40) return std::nullopt;
  std::smatch match;
  if (!std::regex_match(value, match, kForm)) return std::nullopt;
  std::string out = match[1].str() + "T";
  out += match[2].matched ? match[2].str() : "00:00";
  out += match[3].matched ? match[3].str() : ":00";
  if (!is_real_moment(out)) return std::nullopt;
  return out + "Z";
}

}  // namespace veskor::backend::processing_log
