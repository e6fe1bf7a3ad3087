#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detection/identity_numbers.hpp"
#include "detection/pattern_stage.hpp"
#include "detection_test_numbers.hpp"

namespace veskor::backend::detection {
namespace {

using testing_numbers::austrian_number_from;
using testing_numbers::pension_number_from_body;
using testing_numbers::routing_number_from_body;
using testing_numbers::with_wrong_last_digit;

bool has(const std::vector<Detection>& found, const std::string& type, const std::string& text) {
  return std::any_of(found.begin(), found.end(),
                     [&](const Detection& d) { return d.pii_type == type && d.text == text; });
}

std::string listing(const std::vector<Detection>& found) {
  std::string out;
  for (const Detection& d : found) out += std::string(d.pii_type) + "[" + d.text + "] ";
  return out;
}

struct Finding {
  std::string sentence;
  std::string type;
  std::string surface;
};

TEST(DetectionIdentityNumbers, FindsEachNumberAfterOrWithoutItsCue) {
  const std::string pension = pension_number_from_body("15070649C10");
  const std::string austrian = austrian_number_from("123", "010180");
  const std::string routing = routing_number_from_body("02100002");
  const Finding cases[] = {
      // German pension insurance numbers, with and without blanks.
      {"Versicherungsnummer 65 170839 J 003", "SSN", "65 170839 J 003"},
      {"RV-Nr.: 12010185M007", "SSN", "12010185M007"},
      {"Ihre Rentenversicherungsnummer " + pension + " bitte angeben", "SSN", pension},
      // US social security numbers: dashes, blanks, or digits alone after a cue.
      {"My social security number is 536-22-1984.", "SSN", "536-22-1984"},
      {"SSN: 536 22 1984", "SSN", "536 22 1984"},
      {"SSN 536221984 on file", "SSN", "536221984"},
      {"Her Social Security No. 078051121 was", "SSN", "078051121"},
      {"Employee 219-09-9999 joined", "SSN", "219-09-9999"},
      // A card or number word after the number's own cue keeps it a personal one.
      {"Her social security card 536-22-1984 was lost.", "SSN", "536-22-1984"},
      {"Sozialversicherungskarte 219 09 9999 liegt bei", "SSN", "219 09 9999"},
      {"SSN Nr. 536-22-1984", "SSN", "536-22-1984"},
      {"The applicant's number is 587-31-0042, and her daughter's is 587-31-0043.", "SSN", "587-31-0043"},
      // UK National Insurance numbers; the specimen prefix only after its cue.
      {"National Insurance number QQ 12 34 56 C", "SSN", "QQ 12 34 56 C"},
      {"NI No. AB123456C", "SSN", "AB123456C"},
      {"his number JG 10 37 28 A is", "SSN", "JG 10 37 28 A"},
      // Austrian social insurance numbers.
      {"SV-Nummer " + austrian.substr(0, 4) + " " + austrian.substr(4) + " (ÖGK)", "SSN",
       austrian.substr(0, 4) + " " + austrian.substr(4)},
      {"Sozialversicherungsnummer: " + austrian, "SSN", austrian},
      // Identity documents as printed, and a line of a machine-readable zone.
      {"Personalausweisnummer L01X00T47", "ID_CARD", "L01X00T47"},
      {"Reisepassnummer C01X00T47", "ID_CARD", "C01X00T47"},
      {"Ausweis-Nr. L01X00T471 (mit Prüfziffer)", "ID_CARD", "L01X00T471"},
      {"My passport number is 533401372.", "ID_CARD", "533401372"},
      {"Passport No.: A12345678", "ID_CARD", "A12345678"},
      {"ID card number T22000129 was shown", "ID_CARD", "T22000129"},
      {"driver's licence number MORGA753116SM9IJ", "ID_CARD", "MORGA753116SM9IJ"},
      {"Führerscheinnummer B072RRE2I55", "ID_CARD", "B072RRE2I55"},
      {"IDD<<L01X00T471<<<<<<<<<<<<<<<\n6408125<2010315D<<<<<<<<<<<<<4", "ID_CARD", "IDD<<L01X00T471<<<<<<<<<<<<<<<"},
      // Bank accounts: German account and bank code, English account and routing number.
      {"Kontonummer 532013000, BLZ 370 400 44", "BANK_ACCOUNT", "532013000"},
      {"Kontonummer 532013000, BLZ 370 400 44", "BANK_ACCOUNT", "370 400 44"},
      {"Kto.-Nr. 1234567 bei der Sparkasse", "BANK_ACCOUNT", "1234567"},
      {"account number 12345678, routing number " + routing, "BANK_ACCOUNT", "12345678"},
      {"account number 12345678, routing number " + routing, "BANK_ACCOUNT", routing},
      {"ABA: 021000021 (Chase)", "BANK_ACCOUNT", "021000021"},
      {"sort code 20-00-00, account 73849261", "BANK_ACCOUNT", "20-00-00"},
      // Phone numbers as written in English letters.
      {"Call (949) 666 - 6666 today", "PHONE", "(949) 666 - 6666"},
      {"please call 9498888888 after five", "PHONE", "9498888888"},
      {"Phone: 2125551234", "PHONE", "2125551234"},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence << " -> " << listing(found);
  }
}

TEST(DetectionIdentityNumbers, LookalikesAreNoNumbersOfTheseTypes) {
  const std::string austrian = austrian_number_from("123", "010180");
  const std::string routing = routing_number_from_body("02100002");
  const Finding cases[] = {
      // Wrong check digits.
      {"Versicherungsnummer 65 170839 J 004", "SSN", ""},
      {"SV-Nummer " + with_wrong_last_digit(austrian.substr(0, 4)) + austrian.substr(4), "SSN", ""},
      {"routing number " + with_wrong_last_digit(routing), "BANK_ACCOUNT", ""},
      {"Personalausweisnummer L01X00T472", "ID_CARD", ""},
      // Ranges no social security number uses.
      {"Ref. 000-12-3456 and 666-12-3456", "SSN", ""},
      {"ITIN 912-34-5678, 123-00-4567, 123-45-0000, Ref 12-345-6789", "SSN", ""},
      {"NINO-like QQ123456C without its cue, GB 12 34 56 A too", "SSN", ""},
      // Dates, phone numbers, order numbers and other figures.
      {"Termin am 12.03.2024, Stand 2024-03-12, due 03/12/2024", "SSN", ""},
      {"Call 415-867-5309 or 030 12 3456", "SSN", ""},
      {"Bestellnummer 123-45-67890, Order 4711-0815, Artikel 2024 10 1234", "SSN", ""},
      {"ISBN 978-3-16-148410-0, Rechnung 2024-10-1234-7", "SSN", ""},
      // Valid in shape and range, but named an order, invoice, article or reference number.
      {"Invoice 123-45-6789 dated 2024-04-05", "SSN", ""},
      {"Order no. 512-34-5678 shipped, order #536-22-1984 too", "SSN", ""},
      {"Ticket: 219 09 9999 closed; Ref. 078-05-1120", "SSN", ""},
      {"siehe Seite 123 45 6789, Tabelle 100 20 3000; phone 555 12 3456, fax 212-55-1234", "SSN", ""},
      {"Artikel AB 12 34 56 C im Lager, Modell XY123456A, Art.-Nr. JG103728A", "SSN", ""},
      {"Kundennummer " + austrian.substr(0, 4) + " " + austrian.substr(4) + ", Vertrag Nr. " + austrian.substr(0, 4) +
           " " + austrian.substr(4),
       "SSN", ""},
      {"Order no. 123456789 shipped on 12 March 2024", "ID_CARD", ""},
      {"passport photo taken on 12.03.2024", "ID_CARD", ""},
      {"Checksum 5D41402ABC4B2A76B9719D911017C5925D41402A", "ID_CARD", ""},
      {"Konto am 12.03.2024 eröffnet, Konto 2024", "BANK_ACCOUNT", ""},
      {"account opened in 2019, BLZ 099 999 99", "BANK_ACCOUNT", ""},
      {"call me at 5 or phone 1234567890", "PHONE", ""},
      {"Bestand 4158675309 Stück", "PHONE", ""},
      // A contact cue before a count, a time or a year; a "+" before too few digits.
      {"Contact us at 10 am; text 2 of 3; reach 2024 goals", "PHONE", ""},
      {"Kontakt seit 2019, erreichbar bis 18 Uhr", "PHONE", ""},
      {"Score +1 234 5678 points, growth +999 1234 5678", "PHONE", ""},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_FALSE(std::any_of(found.begin(), found.end(), [&](const Detection& d) { return d.pii_type == c.type; }))
        << c.sentence << " -> " << listing(found);
  }
  // The Berlin number written in groups stays a phone number.
  EXPECT_TRUE(has(run_pattern_stage("Tel. 030 12 3456"), "PHONE", "030 12 3456"));
}

// The cue words as people write them: with "Nr.", "Nr.:", "No.", "Number:",
// "#" after a blank, abbreviated ("DL", "A/C", "Kto."), spelled out
// ("Bankleitzahl"), and the numbers in the groups they are printed in.
TEST(DetectionIdentityNumbers, CueWordsInTheirCommonWrittenForms) {
  const Finding cases[] = {
      {"Personalausweis Nr. LZ6311T47", "ID_CARD", "LZ6311T47"},
      {"Reisepass Nr.: C8R2NFJ5T", "ID_CARD", "C8R2NFJ5T"},
      {"Ausweis Nummer L01X00T47 liegt vor", "ID_CARD", "L01X00T47"},
      {"Pass-Nr. C01X00T47", "ID_CARD", "C01X00T47"},
      {"Passport # A12345678", "ID_CARD", "A12345678"},
      {"Dokumenten-Nr.: T22000129", "ID_CARD", "T22000129"},
      {"Führerschein Nr. B0720AB1X51", "ID_CARD", "B0720AB1X51"},
      {"Führerschein-Nummer: B072RRE2I55", "ID_CARD", "B072RRE2I55"},
      {"Driver License Number: D4821937", "ID_CARD", "D4821937"},
      {"Drivers License No. D4821937", "ID_CARD", "D4821937"},
      {"DL#: Y8841207", "ID_CARD", "Y8841207"},
      {"DL No. Y8841207, expires 2027", "ID_CARD", "Y8841207"},
      {"PA-Nr. LZ6311T47", "ID_CARD", "LZ6311T47"},
      {"Identitätskarte Nr. C01X00T47", "ID_CARD", "C01X00T47"},
      {"Driver's Lic. No. D4821937", "ID_CARD", "D4821937"},
      {"Phone (503.284.1170)", "PHONE", "503.284.1170"},
      {"DLN: MORGA753116SM9IJ", "ID_CARD", "MORGA753116SM9IJ"},
      {"Kto 12345678", "BANK_ACCOUNT", "12345678"},
      {"Sort-Code 20-45-77", "BANK_ACCOUNT", "20-45-77"},
      {"Bankleitzahl: 200 505 50", "BANK_ACCOUNT", "200 505 50"},
      {"BLZ 37040044", "BANK_ACCOUNT", "37040044"},
      {"Kontonummer: 12 345 678", "BANK_ACCOUNT", "12 345 678"},
      {"Konto Nr. 1234 5678 bei der Volksbank", "BANK_ACCOUNT", "1234 5678"},
      {"Kontonr. 12345", "BANK_ACCOUNT", "12345"},
      {"Überweisung auf Konto 532013000", "BANK_ACCOUNT", "532013000"},
      // "haben" and "soll" as verbs, a direct debit and a credit transfer: no booking words.
      {"Haben Sie Konto 532013000 angegeben?", "BANK_ACCOUNT", "532013000"},
      {"Das Geld soll auf Konto 532013000 gehen.", "BANK_ACCOUNT", "532013000"},
      {"direct debit from account 73849261 each month", "BANK_ACCOUNT", "73849261"},
      {"credit transfer to account 73849261", "BANK_ACCOUNT", "73849261"},
      {"Sort Code: 20 45 77", "BANK_ACCOUNT", "20 45 77"},
      {"sort code 204577, account 73849261", "BANK_ACCOUNT", "204577"},
      {"A/C No. 41536278", "BANK_ACCOUNT", "41536278"},
      {"a/c 41536278 (current)", "BANK_ACCOUNT", "41536278"},
      {"Acc. No. 41536278", "BANK_ACCOUNT", "41536278"},
      {"Account Number: 4153 6278", "BANK_ACCOUNT", "4153 6278"},
      {"Phone: 503.284.1170", "PHONE", "503.284.1170"},
      {"Tel 503 284 1170 (office)", "PHONE", "503 284 1170"},
      {"call me on 503-284-1170", "PHONE", "503-284-1170"},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence << " -> " << listing(found);
  }
}

// A phone number after any word that offers contact (contact, reach, SMS,
// WhatsApp, Kontakt, erreichbar), and a number in international form
// anywhere, also from the ranges kept for drama and documentation.
TEST(DetectionIdentityNumbers, PhoneNumbersAfterContactCuesAndInInternationalForm) {
  const Finding cases[] = {
      {"Contact: 206.555.0172", "PHONE", "206.555.0172"},
      {"You can reach me at 503.284.1170 after six.", "PHONE", "503.284.1170"},
      {"Reachable 5032841170 weekdays", "PHONE", "5032841170"},
      {"Text me at 503.284.1170", "PHONE", "503.284.1170"},
      {"WhatsApp: 503 284 1170", "PHONE", "503 284 1170"},
      {"SMS 503.284.1170", "PHONE", "503.284.1170"},
      {"Kontakt: 503.284.1170", "PHONE", "503.284.1170"},
      {"tagsüber erreichbar unter 503.284.1170", "PHONE", "503.284.1170"},
      {"Handy 503.284.1170", "PHONE", "503.284.1170"},
      {"Rückruf unter 503.284.1170 erbeten", "PHONE", "503.284.1170"},
      {"SMS export – +44 7700 900123", "PHONE", "+44 7700 900123"},
      {"Messages from +44 7700 900456 were kept.", "PHONE", "+44 7700 900456"},
      {"Anruf von +33 6 12 34 56 78 um 9 Uhr", "PHONE", "+33 6 12 34 56 78"},
      {"+1 503 284 1170 (cell)", "PHONE", "+1 503 284 1170"},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence << " -> " << listing(found);
  }
}

// Product, model, catalogue, spare-part, voucher, card, key and article
// numbers and pages have the shapes of personal numbers as order numbers do;
// a ledger account of the bookkeeping is five digits after the bare word
// "Konto", or any number there beside a booking word; short words before a
// number are no cue of their own.
TEST(DetectionIdentityNumbers, ProductVoucherAndLedgerNumbersAreNoPersonalNumbers) {
  const Finding cases[] = {
      {"Das Ersatzteil 512-34-8876 ist lieferbar.", "SSN", ""},
      {"Gutscheincode SP482913B, gültig bis Ende Mai", "SSN", ""},
      {"Rabattcode: AB 12 34 56 C", "SSN", ""},
      {"Bauteil 219 09 9999 eingebaut", "SSN", ""},
      {"Product 536-22-1984 is out of stock; SKU 512-34-8876 too.", "SSN", ""},
      {"Voucher JG103728A, coupon #AB123456C", "SSN", ""},
      {"Lagerartikel 401-35-2277 nachbestellt", "SSN", ""},
      {"Ersatzteilnummer 512-34-8876, Gutschein-Nr. SP482913B", "SSN", ""},
      // Models, catalogues, articles, cards and keys, in any compound and with an attribute between.
      {"Modellnummer 219-55-4032 ist ausverkauft.", "SSN", ""},
      {"Katalognummer 219-55-4032, Katalog-Nr. 401-35-2277", "SSN", ""},
      {"See catalog number 219-55-4032; catalog # 401-35-2277; model no. 536-22-1984", "SSN", ""},
      {"Gift card 219-55-4032 was redeemed; giftcard 401-35-2277 too.", "SSN", ""},
      {"Die Geschenkkarte 219 55 4032 wurde eingelöst.", "SSN", ""},
      {"Artikelnummer des Hilfsmittels: 219-55-4032", "SSN", ""},
      {"the item number of the replacement part: 536-22-1984", "SSN", ""},
      {"Bonus-Schlüssel NE482913D, Lizenzschlüssel AB 12 34 56 C, product key JG103728A", "SSN", ""},
      {"Produkt-ID 401-35-2277 und Kd.-Nr. 536-22-1984", "SSN", ""},
      // Pages of a citation.
      {"Vgl. Müller, Handbuch, S. 123-45-6789.", "SSN", ""},
      {"See Smith (2019), p. 219-55-4032 and pp. 401-35-2277", "SSN", ""},
      {"auf Seite 219 55 4032 und den Seiten 401-35-2277", "SSN", ""},
      {"Buchung auf Konto 84000, Gegenkonto 1200", "BANK_ACCOUNT", ""},
      {"posted to account 40010 in the ledger", "BANK_ACCOUNT", ""},
      // A ledger account of any length beside a booking word.
      {"Konto 410000 (Materialaufwand)", "BANK_ACCOUNT", ""},
      {"Umsatzerlöse auf Konto 84000000 gebucht", "BANK_ACCOUNT", ""},
      {"Konto 4100000 Soll 500,00 Haben 0,00", "BANK_ACCOUNT", ""},
      {"Soll/Haben: Konto 1200000 an Konto 8400000", "BANK_ACCOUNT", ""},
      {"expense account 6100000 per the chart of accounts", "BANK_ACCOUNT", ""},
      {"revenue posted to account 4000000", "BANK_ACCOUNT", ""},
      {"Konto 2024 12 Monate", "BANK_ACCOUNT", ""},
      {"Dokument 123456789 anbei", "ID_CARD", ""},
      {"Pass 123456789 to the next stage", "ID_CARD", ""},
      {"DL 12345678 download", "ID_CARD", ""},
      {"PA 123456789 in Pennsylvania", "ID_CARD", ""},
      {"Version 503.284.1170 released", "PHONE", ""},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_FALSE(std::any_of(found.begin(), found.end(), [&](const Detection& d) { return d.pii_type == c.type; }))
        << c.sentence << " -> " << listing(found);
  }
}

// A phone number in brackets: the finding leaves both brackets outside, or
// takes both when the bracket is part of how the number is written.
TEST(DetectionIdentityNumbers, PhoneNumbersKeepTheirBracketsBalanced) {
  const Finding cases[] = {
      {"Tel. (0761 45 33 92)", "PHONE", "0761 45 33 92"},
      {"erreichbar unter (+49 761 45 33 92) werktags", "PHONE", "+49 761 45 33 92"},
      {"Tel. (0761) 45 33 92", "PHONE", "(0761) 45 33 92"},
      {"Call (415) 867-5309 now", "PHONE", "(415) 867-5309"},
      {"Rückruf (030 12 3456), danke", "PHONE", "030 12 3456"},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence << " -> " << listing(found);
  }
}

TEST(DetectionIdentityNumbers, CheckRulesAcceptOnlyWhatTheirIssuersGive) {
  EXPECT_TRUE(german_pension_number_valid("65 170839 J 003"));
  EXPECT_TRUE(german_pension_number_valid(pension_number_from_body("12010185M00")));
  EXPECT_TRUE(german_pension_number_valid(pension_number_from_body("53671190A55")));  // day + 50
  EXPECT_FALSE(german_pension_number_valid(pension_number_from_body("65173239J00")));  // day 32
  EXPECT_FALSE(german_pension_number_valid(pension_number_from_body("65171339J00")));  // month 13
  EXPECT_FALSE(german_pension_number_valid("65 170839 3 003"));

  EXPECT_TRUE(us_social_security_number_valid("899-99-9999"));
  EXPECT_FALSE(us_social_security_number_valid("900-12-3456"));

  EXPECT_TRUE(uk_national_insurance_number_valid("AB 12 34 56 C", false));
  for (const char* never : {"DA123456A", "AD123456A", "BG123456A", "TN123456A", "ZZ123456A", "AB123456E"})
    EXPECT_FALSE(uk_national_insurance_number_valid(never, false)) << never;
  EXPECT_TRUE(uk_national_insurance_number_valid("QQ123456C", true));
  EXPECT_FALSE(uk_national_insurance_number_valid("QQ123456E", true));

  EXPECT_TRUE(austrian_social_insurance_number_valid(austrian_number_from("432", "150272")));
  EXPECT_FALSE(austrian_social_insurance_number_valid(austrian_number_from("432", "320272")));
  EXPECT_FALSE(austrian_social_insurance_number_valid(austrian_number_from("032", "150272")));

  EXPECT_TRUE(document_number_valid("L01X00T47"));
  EXPECT_TRUE(document_number_valid("L01X00T471"));
  EXPECT_FALSE(document_number_valid("L01X00T470"));
  EXPECT_FALSE(document_number_valid("LAXX00T47"));  // A is no letter of the document alphabet
  EXPECT_FALSE(document_number_valid("CFGHJKLMN"));  // no digits

  EXPECT_TRUE(machine_readable_line_valid("P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<"));
  EXPECT_FALSE(machine_readable_line_valid("P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<"));

  EXPECT_TRUE(aba_routing_number_valid("021000021"));
  EXPECT_FALSE(aba_routing_number_valid("021000022"));
  EXPECT_TRUE(german_bank_code_valid("370 400 44"));
  EXPECT_FALSE(german_bank_code_valid("970 400 44"));
}

}  // namespace
}  // namespace veskor::backend::detection
