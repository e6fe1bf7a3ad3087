/*
 * Runs the pattern stage over an invented German business letter and checks it finds exactly the
 * expected personal data. Findings are compared as (type, text) pairs, so the comparison ignores
 * where in the letter each match sits and the order in which matches come back. A second check on
 * the raw count catches repeated findings that the set would otherwise merge.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "detection/pattern_stage.hpp"
#include "detection_test_numbers.hpp"

namespace veskor::backend::detection {
namespace {

// A made-up German business letter; every name, number and address in it is invented.
TEST(DetectionLetter, FindsThePersonalDataOfAGermanLetter) {
  // Both identifiers come from the testing_numbers helpers rather than being written out. The same
  // variables go into both the letter and the expected set, so the test holds whatever the helpers
  // add to the digits.
  const std::string tax_id = testing_numbers::tax_id_from_body("8630957128");
  const std::string vat = testing_numbers::german_vat_from_body("13657998");
  const std::string letter =
      "Muster & Partner Steuerberatung GmbH · Lindenallee 14 · 50668 Köln\n"
      "\n"
      "Frau Dr. Anna Becker\n"
      "Birkenweg 7a\n"
      "04109 Leipzig\n"
      "\n"
      "Köln, den 14. März 2025\n"
      "Unser Zeichen: 3 O 245/24\n"
      "\n"
      "Sehr geehrte Frau Becker,\n"
      "\n"
      "wie am 03.03.2025 besprochen, erhalten Sie unsere Rechnung über 1.250,00 € für die "
      "Beratung der Becker Logistik AG (Amtsgericht Leipzig, HRB 12345).\n"
      "Bitte überweisen Sie den Betrag auf das Konto DE89 3704 0044 0532 0130 00.\n"
      "Ihre Steuer-ID " + tax_id + " und die USt-IdNr. " + vat + " haben wir vermerkt.\n"
      "Rückfragen gern unter +49 221 98765432 oder an anna.becker@example.org.\n"
      "Unser Portal: https://portal.example.com/mandanten\n"
      "\n"
      "Mit freundlichen Grüßen\n"
      "Herr Jonas Weber\n";

  // The set holds 22 distinct pairs. "Köln" appears twice in the letter, but it is listed once as
  // a LOCATION, because the occurrence inside "50668 Köln" is already covered by that ADDRESS.
  const std::set<std::pair<std::string, std::string>> expected = {
      {"ORGANIZATION", "Muster & Partner Steuerberatung GmbH"},
      {"ADDRESS", "Lindenallee 14"},
      {"ADDRESS", "50668 Köln"},
      {"PERSON", "Anna Becker"},
      {"ADDRESS", "Birkenweg 7a"},
      {"ADDRESS", "04109 Leipzig"},
      {"DATE", "14. März 2025"},
      {"CASE_NUMBER", "3 O 245/24"},
      {"PERSON", "Becker"},
      {"DATE", "03.03.2025"},
      {"MONETARY_VALUE", "1.250,00 €"},
      {"ORGANIZATION", "Becker Logistik AG"},
      {"ORGANIZATION", "Amtsgericht Leipzig"},
      {"COMPANY_REG", "HRB 12345"},
      {"IBAN", "DE89 3704 0044 0532 0130 00"},
      {"TAX_ID", tax_id},
      {"VAT_ID", vat},
      {"PHONE", "+49 221 98765432"},
      {"EMAIL", "anna.becker@example.org"},
      {"URL", "https://portal.example.com/mandanten"},
      {"PERSON", "Jonas Weber"},
      {"LOCATION", "Köln"},
  };

  const auto found = run_pattern_stage(letter);
  std::set<std::pair<std::string, std::string>> got;
  // Only the type and the matched text are kept. Spans and any other fields of a Detection play no
  // part in the comparison.
  for (const Detection& d : found) got.emplace(d.pii_type, d.text);
  EXPECT_EQ(got, expected);
  // If a finding were reported twice, for example two LOCATION "Köln", the sets above would still
  // match. The vector would then hold 23 entries instead of 22, and this check would fail.
  EXPECT_EQ(found.size(), expected.size());
}

}  // namespace
}  // namespace veskor::backend::detection
