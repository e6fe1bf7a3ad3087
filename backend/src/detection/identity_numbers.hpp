#pragma once

#include <string_view>

namespace veskor::backend::detection {

// Structure and check-digit rules of social security, identity document and
// bank account numbers. Each takes the surface as found in the text; blanks
// (and hyphens where the number is written with them) between groups are allowed.

// German pension insurance number: area (two digits), birth date DDMMYY,
// the initial of the birth name, a serial of two digits and a check digit.
bool german_pension_number_valid(std::string_view surface);

// US social security number: area 001-899 except 666, group 01-99, serial
// 0001-9999, written with dashes, blanks or none.
bool us_social_security_number_valid(std::string_view surface);

// UK National Insurance number: two prefix letters, six digits, a suffix A-D.
// `any_prefix` takes the prefixes never issued as well (the specimen "QQ"),
// for a number that follows its own cue words.
bool uk_national_insurance_number_valid(std::string_view surface, bool any_prefix);

// Austrian social insurance number: serial of three digits, check digit,
// birth date DDMMYY; the check digit is the weighted sum modulo 11.
bool austrian_social_insurance_number_valid(std::string_view surface);

// The number printed on an identity card or passport: nine characters of the
// document alphabet (digits and the consonants that cannot be taken for
// digits), at least one of them a digit, and when a tenth character is
// written, the check digit with the weights 7, 3, 1.
bool document_number_valid(std::string_view surface);

// A line of a machine-readable zone: 30, 36 or 44 characters of capitals,
// digits and fillers "<", with at least two fillers.
bool machine_readable_line_valid(std::string_view surface);

// US bank routing number (ABA): nine digits whose weighted sum with the
// weights 3, 7, 1 is a multiple of ten.
bool aba_routing_number_valid(std::string_view surface);

// German bank code (BLZ): eight digits, the first 1-8.
bool german_bank_code_valid(std::string_view surface);

}  // namespace veskor::backend::detection
