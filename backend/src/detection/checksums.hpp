#pragma once

#include <string>
#include <string_view>

namespace veskor::backend::detection {

// Check-digit and structure rules of the identifiers the pattern stage
// validates. Each takes the surface as found in the text; spaces (and for
// card numbers hyphens) between digit groups are allowed.

// The surface without spaces, tabs and hyphens.
std::string compact_identifier(std::string_view surface);

// IBAN: country code, two check digits, the country's length where known, and
// the ISO 13616 remainder of 1 modulo 97.
bool iban_valid(std::string_view surface);

// Payment card: 13 to 19 digits, a known issuer prefix and the Luhn sum.
bool luhn_valid(std::string_view digits);
bool card_number_valid(std::string_view surface);

// The ISO 7064 MOD 11,10 check digit over a run of decimal digits, as used by
// the German tax id and the German VAT id.
int iso7064_mod11_10_check_digit(std::string_view digits);

// German tax id (Steuer-ID): 11 digits, no leading zero; among the first ten
// one digit occurs twice or three times (never three times in a row) and
// every other digit at most once; the eleventh is the MOD 11,10 check digit.
bool german_tax_id_valid(std::string_view surface);

// German identity card serial: nine characters from the card alphabet and a
// check digit with the weights 7, 3, 1 (letters count A=10 ... Z=35).
int id_card_check_digit(std::string_view serial);
bool german_id_card_valid(std::string_view surface);

// Vehicle identification number: 17 characters without I, O and Q.
bool vin_well_formed(std::string_view surface);
// The check digit at position 9 (North American rule); European VINs often
// carry none, so a failure here only lowers confidence.
bool vin_check_digit_valid(std::string_view surface);

// VAT id: the German form carries a check digit, which is verified; other EU
// forms are recognised by their shape only.
enum class VatCheck { invalid, shape_only, check_digit };
VatCheck vat_id_check(std::string_view surface);

// A calendar date; years of two digits are taken as they are written.
bool calendar_date_valid(int day, int month, int year);

}  // namespace veskor::backend::detection
