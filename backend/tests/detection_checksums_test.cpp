/*
 * Tests the validators for IBANs, card numbers, German tax and ID card numbers, VAT ids, VINs and
 * dates, mostly as tables of surfaces paired with the verdict each must get. Valid German numbers
 * are built by testing_numbers helpers from a body or serial, and with_wrong_last_digit gives each
 * one a twin that must fail, so the check-digit algorithms are exercised on numbers not typed in
 * by hand. Spaced and dashed forms sit beside the bare ones, so each validator must accept those
 * separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "detection/checksums.hpp"
#include "detection/date_check.hpp"
#include "detection_test_numbers.hpp"

namespace veskor::backend::detection {
namespace {

// One row of a table: the text handed to a validator and whether it must be accepted.
struct Case {
  std::string surface;
  bool valid;
};

// Each false case changes one thing of the first valid number: a digit, the order of the check
// digits, the length or the country letters; the empty string must fail too.
TEST(DetectionChecksums, IbanMod97) {
  const Case cases[] = {
      {"DE89370400440532013000", true},
      {"DE89 3704 0044 0532 0130 00", true},
      {"GB82WEST12345698765432", true},
      {"DE89370400440532013001", false},     // one digit changed
      {"DE98370400440532013000", false},     // check digits swapped
      {"DE8937040044053201300", false},      // one digit short for Germany
      {"D189370400440532013000", false},     // no country code
      {"", false},
  };
  // Streaming the surface makes a failing row name itself in the test output.
  for (const Case& c : cases) EXPECT_EQ(iban_valid(c.surface), c.valid) << c.surface;
}

// Luhn alone is not enough: 1234567812345670 passes Luhn but must fail because of its first digit,
// and twelve digits fail on length.
TEST(DetectionChecksums, CardNumbersNeedLuhnAndIssuer) {
  const Case cases[] = {
      {"4111111111111111", true},
      {"4111 1111 1111 1111", true},
      {"4111-1111-1111-1111", true},
      {"5555555555554444", true},
      {"378282246310005", true},
      {"4111111111111112", false},  // Luhn fails
      {"1234567812345670", false},  // Luhn holds, but no issuer starts with 1
      {"411111111111", false},      // too short
  };
  for (const Case& c : cases) EXPECT_EQ(card_number_valid(c.surface), c.valid) << c.surface;
}

TEST(DetectionChecksums, GermanTaxIdFromCheckDigitAlgorithm) {
  // Bodies with one digit twice or three times (not three in a row).
  for (const std::string body : {"8630957128", "1134567890", "4712389404", "2919384756", "5050123456"}) {
    // This body has two different digits each repeated, which the structure table below expects to
    // fail, so it is left out of the bodies that must validate.
    if (body == "5050123456") continue;  // two digits repeated: not a valid body
    const std::string id = testing_numbers::tax_id_from_body(body);
    EXPECT_TRUE(german_tax_id_valid(id)) << id;
    // The id must also validate in groups; for an eleven-digit id the substrings give groups of 2,
    // 3, 3 and 3 characters.
    EXPECT_TRUE(german_tax_id_valid(id.substr(0, 2) + " " + id.substr(2, 3) + " " + id.substr(5, 3) + " " +
                                    id.substr(8)))
        << id;
    EXPECT_FALSE(german_tax_id_valid(testing_numbers::with_wrong_last_digit(id))) << id;
  }
  // All of these come from the same helper as the valid ids above, so each false row fails on the
  // body's digit pattern; a body with one digit three times, apart, stays valid.
  const Case structure[] = {
      {testing_numbers::tax_id_from_body("0863095712"), false},  // leading zero
      {testing_numbers::tax_id_from_body("1234567890"), false},  // no digit repeated
      {testing_numbers::tax_id_from_body("1112345678"), false},  // three in a row
      {testing_numbers::tax_id_from_body("5050123456"), false},  // two digits repeated
      {testing_numbers::tax_id_from_body("1213145678"), true},   // three times, apart
      {"1234567890", false},                                     // ten digits
  };
  for (const Case& c : structure) EXPECT_EQ(german_tax_id_valid(c.surface), c.valid) << c.surface;
}

TEST(DetectionChecksums, GermanIdCardFromCheckDigitAlgorithm) {
  for (const std::string serial : {"L01X00T47", "T22000129", "CF9GH2K45", "ZZ0000001"}) {
    const std::string number = testing_numbers::id_card_from_serial(serial);
    EXPECT_TRUE(german_id_card_valid(number)) << number;
    EXPECT_FALSE(german_id_card_valid(testing_numbers::with_wrong_last_digit(number))) << number;
  }
  // A serial with A, a serial one character short and a bare nine-character serial without the
  // helper's completion must all fail.
  const Case cases[] = {
      {testing_numbers::id_card_from_serial("A01X00T47"), false},  // A is not in the card alphabet
      {testing_numbers::id_card_from_serial("L01X00T4"), false},   // eight characters
      {"L01X00T47", false},
  };
  for (const Case& c : cases) EXPECT_EQ(german_id_card_valid(c.surface), c.valid) << c.surface;
}

// Three outcomes: check_digit where the digit is verified, shape_only where only the form of
// another country's id is checked, and invalid for a wrong digit, a short body or an unknown
// prefix.
TEST(DetectionChecksums, VatIds) {
  for (const std::string body : {"13657998", "81234567", "29384756"}) {
    const std::string vat = testing_numbers::german_vat_from_body(body);
    EXPECT_EQ(vat_id_check(vat), VatCheck::check_digit) << vat;
    EXPECT_EQ(vat_id_check(testing_numbers::with_wrong_last_digit(vat)), VatCheck::invalid) << vat;
  }
  EXPECT_EQ(vat_id_check("ATU12345678"), VatCheck::shape_only);
  EXPECT_EQ(vat_id_check("NL123456789B01"), VatCheck::shape_only);
  EXPECT_EQ(vat_id_check("CHE-123.456.789 MWST"), VatCheck::shape_only);
  EXPECT_EQ(vat_id_check("ATU1234567"), VatCheck::invalid);
  EXPECT_EQ(vat_id_check("XY123456789"), VatCheck::invalid);
}

TEST(DetectionChecksums, Vin) {
  EXPECT_TRUE(vin_check_digit_valid("1M8GDM9AXKP042788"));   // the textbook example
  EXPECT_FALSE(vin_check_digit_valid("1M8GDM9A1KP042788"));  // check digit changed
  // Shape and check digit are separate checks: this number fails the digit test above yet is well
  // formed.
  EXPECT_TRUE(vin_well_formed("1M8GDM9A1KP042788"));
  EXPECT_FALSE(vin_well_formed("1M8GDM9AXKP04278"));   // 16 characters
  EXPECT_FALSE(vin_well_formed("1M8GDM9AXKP0427O8"));  // O is not used in VINs
  EXPECT_FALSE(vin_well_formed("12345678901234567"));  // digits only
}

TEST(DetectionChecksums, Dates) {
  const struct {
    std::string surface;
    bool valid;
  } cases[] = {
      {"12.03.2024", true},     {"1.3.24", true},          {"29.02.2024", true},
      {"29.02.2023", false},    {"31.04.2024", false},     {"12.13.2024", false},
      {"2024-03-12", true},     {"2024-02-30", false},     {"03/31/2024", true},
      {"31/03/2024", true},     {"31/31/2024", false},     {"12. März 2024", true},
      {"3. Januar", true},      {"32. Mai 2024", false},   {"March 12, 2024", true},
      {"12 March 2024", true},  {"Sept. 3rd", true},       {"Dezember 2024", true},
      {"30. Februar", false},   {"1.3.12345", false},
  };
  // A date counts as found when its confidence is above zero; 29.02.2023 and 31.04.2024 fail on
  // the calendar, while 03/31 and 31/03 both pass since either order can be read, and 31/31 fits
  // neither.
  for (const auto& c : cases) EXPECT_EQ(date_confidence(c.surface) > 0, c.valid) << c.surface;
}

}  // namespace
}  // namespace veskor::backend::detection
