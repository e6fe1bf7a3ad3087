/*
 * Validates identifier surfaces from several countries. Most functions compact the surface, then
 * check length and character layout, then a birth date, a weighted check digit or excluded ranges.
 * document_number_valid and machine_readable_line_valid work on the raw surface instead. Birth
 * dates are checked with the year fixed at 2000, a leap year, so 29 February passes for any
 * century.
 */
#include "detection/identity_numbers.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "detection/checksums.hpp"

namespace veskor::backend::detection {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// Empty text is not all digits.
bool all_digits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_digit); }

// No overflow guard; callers here pass at most four digits.
int number_of(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// DDMMYY of a birth date; the year is any of a century.
bool birth_date_valid(std::string_view ddmmyy) {
  if (!all_digits(ddmmyy) || ddmmyy.size() != 6) return false;
  return calendar_date_valid(number_of(ddmmyy.substr(0, 2)), number_of(ddmmyy.substr(2, 2)), 2000);
}

// Only correct below 100; the largest product here is 9 × 7 = 63, and 7 × 8 = 56 gives 11.
int digit_sum(int value) { return value / 10 + value % 10; }

}  // namespace

bool german_pension_number_valid(std::string_view surface) {
  const std::string number = compact_identifier(surface);
  if (number.size() != 12 || !all_digits(std::string_view(number).substr(0, 8)) || !is_capital(number[8]) ||
      !all_digits(std::string_view(number).substr(9))) {
    return false;
  }
  // Area 00 is refused.
  if (number.starts_with("00")) return false;
  // A day above 50 marks a second number given for the same birth date.
  std::string date = number.substr(2, 6);
  // Day digits 5..8 lose 5: a day of 53 becomes 03.
  if (date[0] >= '5' && date[0] <= '8') date[0] = static_cast<char>(date[0] - 5);
  if (!birth_date_valid(date)) return false;
  // The letter counts as its place in the alphabet, two digits: J = 10.
  const int letter = number[8] - 'A' + 1;
  // The letter supplies two digits: A gives 0 and 1, Z gives 2 and 6.
  const std::array<int, 12> digits = {number[0] - '0', number[1] - '0', number[2] - '0', number[3] - '0',
                                      number[4] - '0', number[5] - '0', number[6] - '0', number[7] - '0',
                                      letter / 10,     letter % 10,     number[9] - '0', number[10] - '0'};
  static constexpr std::array<int, 12> kWeights = {2, 1, 2, 5, 7, 1, 2, 1, 2, 1, 2, 1};
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) sum += digit_sum(digits[i] * kWeights[i]);
  // The twelfth character must equal the sum's last digit.
  return sum % 10 == number[11] - '0';
}

bool us_social_security_number_valid(std::string_view surface) {
  const std::string number = compact_identifier(surface);
  if (number.size() != 9 || !all_digits(number)) return false;
  const int area = number_of(std::string_view(number).substr(0, 3));
  const int group = number_of(std::string_view(number).substr(3, 2));
  const int serial = number_of(std::string_view(number).substr(5, 4));
  // Zero fields, area 666 and areas 900 and up are refused.
  return area != 0 && area != 666 && area < 900 && group != 0 && serial != 0;
}

bool uk_national_insurance_number_valid(std::string_view surface, bool any_prefix) {
  const std::string number = compact_identifier(surface);
  if (number.size() != 9 || !is_capital(number[0]) || !is_capital(number[1]) ||
      !all_digits(std::string_view(number).substr(2, 6)) || number[8] < 'A' || number[8] > 'D') {
    return false;
  }
  // Skips the never-issued prefix letters and prefix pairs below.
  if (any_prefix) return true;
  static constexpr std::string_view kNeverFirst = "DFIQUV";
  static constexpr std::string_view kNeverSecond = "DFIOQUV";
  if (kNeverFirst.find(number[0]) != std::string_view::npos || kNeverSecond.find(number[1]) != std::string_view::npos)
    return false;
  const std::string_view prefix = std::string_view(number).substr(0, 2);
  for (const std::string_view unused : {"BG", "GB", "KN", "NK", "NT", "TN", "ZZ"}) {
    if (prefix == unused) return false;
  }
  return true;
}

bool austrian_social_insurance_number_valid(std::string_view surface) {
  const std::string number = compact_identifier(surface);
  // A leading zero is refused.
  if (number.size() != 10 || !all_digits(number) || number[0] == '0') return false;
  // The birth date occupies digits 4..9.
  if (!birth_date_valid(std::string_view(number).substr(4))) return false;
  // Weight 0 on position 3 keeps the check digit out of its own sum.
  static constexpr std::array<int, 10> kWeights = {3, 7, 9, 0, 5, 8, 4, 2, 1, 6};
  int sum = 0;
  for (std::size_t i = 0; i < number.size(); ++i) sum += (number[i] - '0') * kWeights[i];
  const int check = sum % 11;
  // A remainder of 10 cannot be written as one digit, so it is refused.
  return check != 10 && check == number[3] - '0';
}

bool document_number_valid(std::string_view surface) {
  static constexpr std::string_view kAlphabet = "0123456789CFGHJKLMNPRTVWXYZ";
  // Length is checked on the raw surface; no blanks are removed here.
  if (surface.size() != 9 && surface.size() != 10) return false;
  const std::string_view number = surface.substr(0, 9);
  const auto digits = std::count_if(number.begin(), number.end(), is_digit);
  if (surface.size() == 10) {
    return digits >= 2 && number.find_first_not_of(kAlphabet) == std::string_view::npos && is_digit(surface[9]) &&
           id_card_check_digit(number) == surface[9] - '0';
  }
  // Nine characters of the document alphabet need at least two digits.
  if (number.find_first_not_of(kAlphabet) == std::string_view::npos) return digits >= 2;
  // Passports of other countries: one or two letters, then digits ("A12345678").
  const auto letters = number.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  return letters >= 1 && letters <= 2 && all_digits(number.substr(letters));
}

bool machine_readable_line_valid(std::string_view surface) {
  if (surface.size() != 30 && surface.size() != 36 && surface.size() != 44) return false;
  if (!std::all_of(surface.begin(), surface.end(), [](char c) { return is_digit(c) || is_capital(c) || c == '<'; }))
    return false;
  // The line must hold two adjacent fillers somewhere.
  return surface.find("<<") != std::string_view::npos;
}

bool aba_routing_number_valid(std::string_view surface) {
  const std::string number = compact_identifier(surface);
  // All zeros would sum to 0 and pass, so they are refused first.
  if (number.size() != 9 || !all_digits(number) || number == "000000000") return false;
  static constexpr std::array<int, 3> kWeights = {3, 7, 1};
  int sum = 0;
  // Weights repeat 3, 7, 1: 011000015 sums to 7 + 1 + 7 + 5 = 20, which passes.
  for (std::size_t i = 0; i < number.size(); ++i) sum += (number[i] - '0') * kWeights[i % 3];
  return sum % 10 == 0;
}

bool german_bank_code_valid(std::string_view surface) {
  const std::string number = compact_identifier(surface);
  // Eight digits with a first digit from 1 to 8.
  return number.size() == 8 && all_digits(number) && number[0] >= '1' && number[0] <= '8';
}

}  // namespace veskor::backend::detection
