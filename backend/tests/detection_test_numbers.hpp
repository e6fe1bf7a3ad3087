#pragma once

// Identifiers for the detection tests, built with the published check-digit
// rules written out here independently of the code under test.

#include <string>

namespace veskor::backend::detection::testing_numbers {

// ISO 7064 MOD 11,10, as used by the German tax id and VAT id.
inline char mod11_10(const std::string& digits) {
  int product = 10;
  for (char c : digits) {
    int sum = (c - '0' + product) % 10;
    if (sum == 0) sum = 10;
    product = (2 * sum) % 11;
  }
  int check = 11 - product;
  if (check == 10) check = 0;
  return static_cast<char>('0' + check);
}

inline std::string tax_id_from_body(const std::string& ten_digits) { return ten_digits + mod11_10(ten_digits); }

inline std::string german_vat_from_body(const std::string& eight_digits) {
  return "DE" + eight_digits + mod11_10(eight_digits);
}

// Identity card serial: weights 7, 3, 1; letters A=10 ... Z=35.
inline std::string id_card_from_serial(const std::string& serial) {
  const int weights[] = {7, 3, 1};
  int sum = 0;
  for (std::size_t i = 0; i < serial.size(); ++i) {
    const char c = serial[i];
    const int value = (c >= '0' && c <= '9') ? c - '0' : c - 'A' + 10;
    sum += value * weights[i % 3];
  }
  return serial + static_cast<char>('0' + sum % 10);
}

// German pension insurance number: the letter as two digits (A=01 ... Z=26),
// weights 2,1,2,5,7,1,2,1,2,1,2,1, the digit sums of the products, modulo 10.
inline std::string pension_number_from_body(const std::string& body) {
  std::string digits = body.substr(0, 8);
  const int letter = body[8] - 'A' + 1;
  digits += static_cast<char>('0' + letter / 10);
  digits += static_cast<char>('0' + letter % 10);
  digits += body.substr(9, 2);
  const int weights[] = {2, 1, 2, 5, 7, 1, 2, 1, 2, 1, 2, 1};
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    const int product = (digits[static_cast<std::size_t>(i)] - '0') * weights[i];
    sum += product / 10 + product % 10;
  }
  return body + static_cast<char>('0' + sum % 10);
}

// Austrian social insurance number: serial of three digits, the check digit
// (weights 3,7,9 and 5,8,4,2,1,6 over the date, modulo 11), birth date DDMMYY.
inline std::string austrian_number_from(const std::string& serial, const std::string& date) {
  const int weights[] = {3, 7, 9, 5, 8, 4, 2, 1, 6};
  const std::string digits = serial + date;
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (digits[static_cast<std::size_t>(i)] - '0') * weights[i];
  return serial + static_cast<char>('0' + sum % 11) + date;
}

// ABA routing number: weights 3, 7, 1; the ninth digit completes a multiple of ten.
inline std::string routing_number_from_body(const std::string& eight_digits) {
  const int weights[] = {3, 7, 1};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += (eight_digits[static_cast<std::size_t>(i)] - '0') * weights[i % 3];
  return eight_digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

inline std::string with_wrong_last_digit(std::string number) {
  char& last = number.back();
  last = static_cast<char>('0' + (last - '0' + 1) % 10);
  return number;
}

}  // namespace veskor::backend::detection::testing_numbers
