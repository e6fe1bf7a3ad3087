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

inline std::string with_wrong_last_digit(std::string number) {
  char& last = number.back();
  last = static_cast<char>('0' + (last - '0' + 1) % 10);
  return number;
}

}  // namespace veskor::backend::detection::testing_numbers
