/*
 * Checks identifier surfaces against their check-digit and structure rules. The IBAN, card, tax id
 * and VAT checks first drop spaces, tabs and hyphens with compact_identifier; the identity card
 * and VIN checks take the surface exactly as given. alnum_value, which turns digits into 0 to 9
 * and capitals into 10 to 35, serves the IBAN and identity card checks.
 * iso7064_mod11_10_check_digit serves both the tax id and the German VAT id. The length tables and
 * regexes are function-local statics, built on first use.
 */
#include "detection/checksums.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <regex>

namespace veskor::backend::detection {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Lower-case letters give -1, so a lower-case IBAN or card serial fails its check.
int alnum_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string compact_identifier(std::string_view surface) {
  std::string out;
  out.reserve(surface.size());
  for (char c : surface) {
    if (c != ' ' && c != '\t' && c != '-') out.push_back(c);
  }
  return out;
}

bool iban_valid(std::string_view surface) {
  static const std::map<std::string, std::size_t, std::less<>> kLengths = {
      {"AT", 20}, {"BE", 16}, {"CH", 21}, {"CZ", 24}, {"DE", 22}, {"DK", 18}, {"ES", 24},
      {"FI", 18}, {"FR", 27}, {"GB", 22}, {"IE", 22}, {"IT", 27}, {"LI", 21}, {"LU", 20},
      {"NL", 18}, {"NO", 15}, {"PL", 28}, {"PT", 25}, {"SE", 24}};
  const std::string iban = compact_identifier(surface);
  if (iban.size() < 15 || iban.size() > 34) return false;
  if (alnum_value(iban[0]) < 10 || alnum_value(iban[1]) < 10) return false;
  if (!all_digits(iban.substr(2, 2))) return false;
  // A country code missing from the table passes with any length from 15 to 34.
  if (auto known = kLengths.find(iban.substr(0, 2)); known != kLengths.end() && known->second != iban.size())
    return false;
  // Moving country code and check digits to the end puts them last, as the mod 97 rule reads them.
  const std::string rearranged = iban.substr(4) + iban.substr(0, 4);
  int remainder = 0;
  for (char c : rearranged) {
    const int value = alnum_value(c);
    if (value < 0) return false;
    // A letter stands for two decimal digits ("D" is 13), so the remainder shifts by 100 rather
    // than 10. Reducing at each step keeps it below 97, so long IBANs never overflow an int.
    remainder = value < 10 ? (remainder * 10 + value) % 97 : (remainder * 100 + value) % 97;
  }
  return remainder == 1;
}

bool luhn_valid(std::string_view digits) {
  if (!all_digits(digits)) return false;
  int sum = 0;
  bool twice = false;
  // Doubles every second digit, starting from the rightmost. For example, "79927398713" sums to 70
  // and so passes.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it - '0';
    if (twice) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool card_number_valid(std::string_view surface) {
  const std::string digits = compact_identifier(surface);
  // Length and Luhn are checked first, so the issuer regex only runs on numbers that already look
  // plausible.
  if (digits.size() < 13 || digits.size() > 19 || !luhn_valid(digits)) return false;
  // Issuer prefixes: Visa, Mastercard (51-55, 2221-2720), American Express,
  // Discover, Diners, JCB, Maestro.
  static const std::regex kIssuer(
      R"(^(?:4|5[1-5]|2(?:2[2-9][1-9]|2[3-9]\d|[3-6]\d\d|7[01]\d|720)|3[47]|6011|65|64[4-9]|3(?:0[0-5]|[68])|35(?:2[89]|[3-8])|5018|5020|5038|6304|6759|676[1-3]))");
  return std::regex_search(digits, kIssuer);
}

int iso7064_mod11_10_check_digit(std::string_view digits) {
  // The product starts at 10. Each digit is added to it mod 10, with 0 counted as 10, and the sum
  // is then doubled mod 11. For the single digit "1": sum 1, product 2, check 11 - 2 = 9. A check
  // of 10 becomes 0.
  int product = 10;
  for (char c : digits) {
    int sum = (c - '0' + product) % 10;
    if (sum == 0) sum = 10;
    product = (sum * 2) % 11;
  }
  const int check = 11 - product;
  return check == 10 ? 0 : check;
}

bool german_tax_id_valid(std::string_view surface) {
  const std::string digits = compact_identifier(surface);
  if (digits.size() != 11 || !all_digits(digits) || digits[0] == '0') return false;
  // Only the first ten digits are counted; the eleventh is the check digit.
  std::array<int, 10> counts{};
  for (std::size_t i = 0; i < 10; ++i) ++counts[digits[i] - '0'];
  int repeated = 0;
  for (int count : counts) {
    if (count > 3) return false;
    if (count >= 2) ++repeated;
  }
  // Exactly one digit may repeat. Any digit occurring more than three times has already rejected
  // the id.
  if (repeated != 1) return false;
  for (std::size_t i = 0; i + 2 < 10; ++i) {
    if (digits[i] == digits[i + 1] && digits[i] == digits[i + 2]) return false;
  }
  return iso7064_mod11_10_check_digit(std::string_view(digits).substr(0, 10)) == digits[10] - '0';
}

int id_card_check_digit(std::string_view serial) {
  static constexpr std::array<int, 3> kWeights = {7, 3, 1};
  int sum = 0;
  for (std::size_t i = 0; i < serial.size(); ++i) {
    const int value = alnum_value(serial[i]);
    if (value < 0) return -1;
    // The weights cycle 7, 3, 1 by position. The -1 for a non-alphanumeric character is never
    // reached from german_id_card_valid, which has already limited the serial to the card
    // alphabet.
    sum += value * kWeights[i % 3];
  }
  return sum % 10;
}

bool german_id_card_valid(std::string_view surface) {
  // The card alphabet leaves out vowels and letters that read like digits.
  static constexpr std::string_view kAlphabet = "0123456789CFGHJKLMNPRTVWXYZ";
  if (surface.size() != 10) return false;
  const std::string_view serial = surface.substr(0, 9);
  if (serial.find_first_not_of(kAlphabet) != std::string_view::npos) return false;
  if (surface[9] < '0' || surface[9] > '9') return false;
  return id_card_check_digit(serial) == surface[9] - '0';
}

bool vin_well_formed(std::string_view surface) {
  if (surface.size() != 17) return false;
  bool letter = false;
  bool digit = false;
  for (char c : surface) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q') {
      letter = true;
    } else {
      return false;
    }
  }
  return letter && digit;
}

bool vin_check_digit_valid(std::string_view surface) {
  if (!vin_well_formed(surface)) return false;
  // Indexed by c - 'A'. The blanks fall on I, O and Q, which vin_well_formed has already rejected,
  // so they are never read.
  static constexpr std::string_view kLetterValues = "12345678 12345 7 923456789";  // A..Z
  // The weight 0 at index 8 leaves the check digit itself out of the sum.
  static constexpr std::array<int, 17> kWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};
  int sum = 0;
  for (std::size_t i = 0; i < 17; ++i) {
    const char c = surface[i];
    const int value = (c >= '0' && c <= '9') ? c - '0' : kLetterValues[c - 'A'] - '0';
    sum += value * kWeights[i];
  }
  const int check = sum % 11;
  return surface[8] == (check == 10 ? 'X' : static_cast<char>('0' + check));
}

VatCheck vat_id_check(std::string_view surface) {
  const std::string vat = compact_identifier(surface);
  // The nine digits after "DE" may not start with zero. The last is the MOD 11,10 check over the
  // eight before it.
  if (vat.size() == 11 && vat.starts_with("DE") && all_digits(vat.substr(2))) {
    if (vat[2] == '0') return VatCheck::invalid;
    const std::string_view body = std::string_view(vat).substr(2);
    return iso7064_mod11_10_check_digit(body.substr(0, 8)) == body[8] - '0' ? VatCheck::check_digit
                                                                            : VatCheck::invalid;
  }
  static const std::regex kOtherForms(
      R"(^(?:ATU\d{8}|BE[01]\d{9}|CHE\d{9}(?:MWST|TVA|IVA)?|DK\d{8}|ES[0-9A-Z]\d{7}[0-9A-Z]|FR[0-9A-Z]{2}\d{9}|IT\d{11}|LU\d{8}|NL\d{9}B\d{2}|PL\d{10}|SE\d{12}|GB\d{9}(?:\d{3})?)$)");
  // Dots are dropped only for the other forms, after compaction, so "CHE-123.456.789" becomes
  // "CHE123456789" and matches.
  std::string plain;
  for (char c : vat) {
    if (c != '.') plain.push_back(c);
  }
  return std::regex_match(plain, kOtherForms) ? VatCheck::shape_only : VatCheck::invalid;
}

bool calendar_date_valid(int day, int month, int year) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1]) return false;
  // Years below 100 are taken as written, so 29 February passes for any of them. From 100 on the
  // Gregorian rule applies: 1900 fails and 2000 passes.
  if (month == 2 && day == 29 && year >= 100) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (!leap) return false;
  }
  return true;
}

}  // namespace veskor::backend::detection
