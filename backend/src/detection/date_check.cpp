/*
 * Scores how plausible a matched date string is, from 0.0 for a reject up to 0.95. split breaks
 * the candidate into its digit runs, its first run of letters and its first '.', '/' or '-'. If
 * there is a word, it has to name a month, and the numbers give the day and the year. Otherwise
 * exactly three numbers are read as Y-M-D, or as D-M-Y, or also M-D-Y when the separator is '/'.
 * calendar_date_valid checks each reading.
 */
#include "detection/date_check.hpp"

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "detection/checksums.hpp"

namespace veskor::backend::detection {

namespace {

struct MonthName {
  std::string_view prefix;  // the shortest spelling that names the month
  int month;
};

// Lower-case prefixes, longer ones first where one begins another.
constexpr std::array<MonthName, 14> kMonthPrefixes = {{
    {"jän", 1}, {"jan", 1}, {"feb", 2}, {"mär", 3}, {"mar", 3}, {"apr", 4}, {"mai", 5},
    {"may", 5}, {"jun", 6}, {"jul", 7}, {"aug", 8}, {"sep", 9}, {"okt", 10}, {"oct", 10},
}};
// Checked only after every entry of kMonthPrefixes has failed.
constexpr std::array<MonthName, 3> kMonthPrefixesLate = {{{"nov", 11}, {"dez", 12}, {"dec", 12}}};

// Byte-wise tolower, then "Ä" to "ä", so "März" and "Jänner" match their lower-case prefixes.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "Ä" in UTF-8 is C3 84; its lower case is C3 A4.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) == 0xC3 && static_cast<unsigned char>(out[i + 1]) == 0x84)
      out[i + 1] = static_cast<char>(0xA4);
  }
  return out;
}

// A prefix test, so "Januar", "January" and "Jan." all give 1; 0 means the word names no month.
int month_of(std::string_view word) {
  const std::string lower = lower_ascii(word);
  for (const auto& m : kMonthPrefixes)
    if (lower.starts_with(m.prefix)) return m.month;
  for (const auto& m : kMonthPrefixesLate)
    if (lower.starts_with(m.prefix)) return m.month;
  return 0;
}

struct Pieces {
  std::vector<std::string> numbers;
  std::string word;  // first alphabetic run
  char separator = 0;
};

// Bytes from 0x80 up count as letters, so "März" stays one word. Letters after the first word are
// ignored one byte at a time. Example: "12. März 2024" gives the numbers "12" and "2024", the word
// "März" and the separator '.'.
Pieces split(std::string_view text) {
  Pieces pieces;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      current.push_back(static_cast<char>(c));
      continue;
    }
    if (!current.empty()) {
      pieces.numbers.push_back(current);
      current.clear();
    }
    if ((std::isalpha(c) || c >= 0x80) && pieces.word.empty()) {
      std::size_t j = i;
      while (j < text.size() && (std::isalpha(static_cast<unsigned char>(text[j])) ||
                                 static_cast<unsigned char>(text[j]) >= 0x80))
        ++j;
      pieces.word = std::string(text.substr(i, j - i));
      i = j - 1;
    } else if ((c == '.' || c == '/' || c == '-') && pieces.separator == 0) {
      pieces.separator = static_cast<char>(c);
    }
  }
  if (!current.empty()) pieces.numbers.push_back(current);
  return pieces;
}

// Two-digit years are returned unchanged (0 to 99) and are checked against the calendar as such.
// Four digits must lie in 1000 to 2999, and any other length gives -1.
int year_of(const std::string& digits) {
  if (digits.size() == 4) {
    const int year = std::stoi(digits);
    return (year >= 1000 && year <= 2999) ? year : -1;
  }
  if (digits.size() == 2) return std::stoi(digits);
  return -1;
}

}  // namespace

double date_confidence(std::string_view candidate) {
  const Pieces pieces = split(candidate);
  if (!pieces.word.empty()) {
    const int month = month_of(pieces.word);
    if (month == 0) return 0.0;
    int day = 0;
    int year = 2000;  // a leap year, so "29. Februar" without a year passes
    // A later short number replaces the day, and any number of 3 or 5 or more digits rejects the
    // candidate.
    for (const std::string& number : pieces.numbers) {
      if (number.size() == 4) {
        year = year_of(number);
        if (year < 0) return 0.0;
      } else if (number.size() <= 2) {
        day = std::stoi(number);
      } else {
        return 0.0;
      }
    }
    // "März 2024" has no day and gives 0.8; a lone month word with no number gives 0.0; "31. April
    // 2024" fails the calendar check and gives 0.0.
    if (day == 0) return pieces.numbers.empty() ? 0.0 : 0.8;  // month and year only
    return calendar_date_valid(day, month, year) ? 0.95 : 0.0;
  }
  if (pieces.numbers.size() != 3) return 0.0;
  const auto& n = pieces.numbers;
  if (n[0].size() == 4) {  // Y-M-D
    const int year = year_of(n[0]);
    return year >= 0 && calendar_date_valid(std::stoi(n[2]), std::stoi(n[1]), year) ? 0.95 : 0.0;
  }
  const int year = year_of(n[2]);
  if (year < 0) return 0.0;
  const int first = std::stoi(n[0]);
  const int second = std::stoi(n[1]);
  const bool day_first = calendar_date_valid(first, second, year);
  // Only with slashes may the month come first: "12/31/2024" fails day-first (month 31) but passes
  // month-first. With dots or dashes the day must come first.
  if (pieces.separator == '/') {
    const bool month_first = calendar_date_valid(second, first, year);
    if (!day_first && !month_first) return 0.0;
  } else if (!day_first) {
    return 0.0;
  }
  // A four-digit year scores 0.95 and a two-digit year 0.85.
  return n[2].size() == 4 ? 0.95 : 0.85;
}

}  // namespace veskor::backend::detection
