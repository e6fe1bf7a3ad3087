/*
 * Runs run_pattern_stage over sentences for each detected type and checks the exact text found,
 * then the look-alikes each rule must reject: changed check digits, out-of-range octets,
 * impossible dates, digit groups and versions shaped like phones or IP addresses, and citations
 * shaped like plates. Further tests pin down interactions: dates against phones, clock times
 * against IP addresses, offsets counted in UTF-16 units, the order of confidences, one finding per
 * overlapping stretch, runs of 200000 characters, and rejection of input that is not UTF-8.
 * Checksummed identifiers come from testing_numbers helpers, and with_wrong_last_digit makes their
 * failing variants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"
#include "detection_test_numbers.hpp"

namespace veskor::backend::detection {
namespace {

// Exact match on type and text. has_type below ignores the text and is used where any finding of
// the type must be absent.
bool has(const std::vector<Detection>& found, const std::string& type, const std::string& text) {
  return std::any_of(found.begin(), found.end(),
                     [&](const Detection& d) { return d.pii_type == type && d.text == text; });
}

bool has_type(const std::vector<Detection>& found, const std::string& type) {
  return std::any_of(found.begin(), found.end(), [&](const Detection& d) { return d.pii_type == type; });
}

// One sentence, the type expected in it and the exact text. In the reject tables the text is
// either empty or a span that must not appear.
struct Finding {
  std::string sentence;
  std::string type;
  std::string surface;
};

TEST(DetectionPatterns, FindsEachTypeInASentence) {
  // The identifiers are built by helpers from a body or serial. The expected surface is the
  // helper's whole result, so each row follows whatever the helper appends.
  const std::string tax_id = testing_numbers::tax_id_from_body("4712389404");
  const std::string vat = testing_numbers::german_vat_from_body("81234567");
  const std::string id_card = testing_numbers::id_card_from_serial("T22000129");
  const Finding cases[] = {
      {"Schreiben Sie an max.muster@example.de bitte.", "EMAIL", "max.muster@example.de"},
      {"Telefon: 0711 1234567 (Zentrale)", "PHONE", "0711 1234567"},
      {"Call +49 30 12345678 today", "PHONE", "+49 30 12345678"},
      {"Fax (0711) 123456-0 bitte", "PHONE", "(0711) 123456-0"},
      {"Ring 020 7946 0123 today", "PHONE", "020 7946 0123"},
      {"Telefon 0662 842611 (Salzburg)", "PHONE", "0662 842611"},
      {"Call (415) 867-5309 today", "PHONE", "(415) 867-5309"},
      {"Phone: 415-867-5309.", "PHONE", "415-867-5309"},
      {"Phone: (555) 123-4567.", "PHONE", "(555) 123-4567"},
      {"or call 001-893-752-4519x314 now", "PHONE", "001-893-752-4519x314"},
      {"Office 1-415-867-5309 ext. 12", "PHONE", "1-415-867-5309 ext. 12"},
      {"IBAN: DE89 3704 0044 0532 0130 00.", "IBAN", "DE89 3704 0044 0532 0130 00"},
      {"Karte 4111 1111 1111 1111 belastet", "CREDIT_CARD", "4111 1111 1111 1111"},
      {"Server 192.168.10.4 antwortet", "IP_ADDRESS", "192.168.10.4"},
      {"Host fe80::1ff:fe23:4567:890a ist erreichbar", "IP_ADDRESS", "fe80::1ff:fe23:4567:890a"},
      {"Host 2001:db8:0:0:0:0:2:1 ist erreichbar", "IP_ADDRESS", "2001:db8:0:0:0:0:2:1"},
      {"Siehe https://example.com/pfad?x=1.", "URL", "https://example.com/pfad?x=1"},
      {"Siehe www.example.org, dort", "URL", "www.example.org"},
      {"Termin am 12.03.2024 um zehn", "DATE", "12.03.2024"},
      {"Termin am 12. März 2024 um zehn", "DATE", "12. März 2024"},
      {"Meeting on March 12, 2024 at ten", "DATE", "March 12, 2024"},
      {"Meeting on 3 January 2025 at ten", "DATE", "3 January 2025"},
      {"Stand: 2024-03-12", "DATE", "2024-03-12"},
      {"Steuer-ID " + tax_id + " liegt vor", "TAX_ID", tax_id},
      {"USt-IdNr. " + vat + ",", "VAT_ID", vat},
      {"VAT ATU12345678 noted", "VAT_ID", "ATU12345678"},
      {"Ausweis " + id_card + " vorgelegt", "ID_CARD", id_card},
      {"FIN 1M8GDM9AXKP042788 notiert", "VIN", "1M8GDM9AXKP042788"},
      {"Kennzeichen B-MW 1234 geparkt", "LICENSE_PLATE", "B-MW 1234"},
      {"Amtsgericht Köln, HRB 98765", "COMPANY_REG", "HRB 98765"},
      {"Im Verfahren 3 O 245/24 wurde", "CASE_NUMBER", "3 O 245/24"},
      {"Beschluss VI ZR 123/20 des", "CASE_NUMBER", "VI ZR 123/20"},
      {"Aktenzeichen: K-2024/0815 bitte angeben", "CASE_NUMBER", "K-2024/0815"},
      {"Betrag von 1.250,00 € offen", "MONETARY_VALUE", "1.250,00 €"},
      {"Total of $1,250.00 due", "MONETARY_VALUE", "$1,250.00"},
      {"Wir wohnen in der Berliner Straße 12a seit", "ADDRESS", "Berliner Straße 12a"},
      {"Anschrift: Lindenallee 14, 50668 Köln", "ADDRESS", "50668 Köln"},
      {"Sehr geehrte Frau Dr. Anna Becker,", "PERSON", "Anna Becker"},
      {"Dear Mr. Smith, thank you", "PERSON", "Smith"},
      {"Vertrag mit der Becker Logistik AG vom", "ORGANIZATION", "Becker Logistik AG"},
      {"Mitglied im Sportverein Musterstadt e.V. seit", "ORGANIZATION", "Sportverein Musterstadt e.V."},
      {"Signed by Example Holdings Ltd. today", "ORGANIZATION", "Example Holdings Ltd."},
  };
  // Every row runs independently, and a failure prints only the sentence, since the expected type
  // and text sit beside it in the table.
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence;
  }
}

// Each look-alike breaks one rule. The IBAN and the card differ from the valid rows above only in
// their last digit, 256 leaves the octet range, 31 February is no date, and the two IDs come from
// with_wrong_last_digit.
TEST(DetectionPatterns, RejectsLookalikesThatFailTheirRule) {
  const Finding cases[] = {
      {"IBAN: DE89 3704 0044 0532 0130 01", "IBAN", ""},
      {"Karte 4111 1111 1111 1112", "CREDIT_CARD", ""},
      {"Adresse 256.1.1.1 ungültig", "IP_ADDRESS", ""},
      {"Am 31.02.2024 nicht", "DATE", ""},
      {"Steuer-ID " + testing_numbers::with_wrong_last_digit(testing_numbers::tax_id_from_body("4712389404")),
       "TAX_ID", ""},
      {"Nummer " + testing_numbers::with_wrong_last_digit(testing_numbers::german_vat_from_body("81234567")),
       "VAT_ID", ""},
      {"Sehr geehrte Damen und Herren,", "PERSON", ""},
      {"Im Jahr 2024 2024 12 Fälle", "PHONE", ""},  // no trunk 0, no country code
      {"Seite 12 von 30", "PHONE", ""},
      {"Bestand 415 867 5309 Stück", "PHONE", ""},  // digit groups without the dash
      {"SSN 123-45-6789 on file", "PHONE", ""},
      {"Order 4158-675-309 shipped", "PHONE", ""},
      {"Die GmbH wurde gegründet", "ORGANIZATION", ""},
  };
  // Any finding of the type fails the row, not only a given text, so no shorter phone number may
  // be carved out of "415 867 5309" either.
  for (const Finding& c : cases) EXPECT_FALSE(has_type(run_pattern_stage(c.sentence), c.type)) << c.sentence;
}

// Both types are checked on one run, so a row cannot pass by finding nothing. The rows cover
// dotted, ISO, US slash and two-digit-year forms.
TEST(DetectionPatterns, GermanDatesAreNotPhoneNumbers) {
  for (const std::string text : {"Frist bis 12.03.2024 beachten", "am 01.04.2025 und am 15.11.2024",
                                 "Stand 2024-03-12", "due 03/12/2024", "Frist: 3.4.25"}) {
    const auto found = run_pattern_stage(text);
    EXPECT_FALSE(has_type(found, "PHONE")) << text;
    EXPECT_TRUE(has_type(found, "DATE")) << text;
  }
}

// Clock times with two and three colon groups, and a value with four groups, must give no
// IP_ADDRESS. No other finding is required of them.
TEST(DetectionPatterns, ClockTimesAreNotIpAddresses) {
  for (const std::string text : {"Beginn 12:30:45 Uhr", "von 10:15 bis 11:45", "um 09:00:00 und 23:59:59",
                                 "at 1:02:03:04"}) {
    EXPECT_FALSE(has_type(run_pattern_stage(text), "IP_ADDRESS")) << text;
  }
}

TEST(DetectionPatterns, OffsetsCountUtf16CodeUnits) {
  // "😀" is one code point outside the basic plane: 4 UTF-8 bytes, 2 UTF-16 units.
  // "ä" is 2 UTF-8 bytes and 1 UTF-16 unit.
  const std::string text = "😀 ä max@example.de";
  const auto found = run_pattern_stage(text);
  // Exactly one finding, the e-mail, is expected; ASSERT stops the test before found[0] is read
  // when the count differs.
  ASSERT_EQ(found.size(), 1u);
  // Offsets count UTF-16 units: emoji 2, space 1, "ä" 1, space 1 gives 5, where UTF-8 bytes would
  // give 4+1+2+1 = 8.
  EXPECT_EQ(found[0].start, 5u);
  // The address is ASCII, one unit per byte, so end = 5 + 14 = 19.
  EXPECT_EQ(found[0].end, 5u + std::string("max@example.de").size());
  // With the pattern stage alone, the original offsets equal the reported ones.
  EXPECT_EQ(found[0].original_start, found[0].start);
  EXPECT_EQ(found[0].original_end, found[0].end);
  EXPECT_EQ(found[0].text, "max@example.de");
  EXPECT_EQ(found[0].source, "pattern");
}

TEST(DetectionPatterns, ConfidenceFollowsHowSureTheRuleIs) {
  const auto found = run_pattern_stage("Frau Anna Becker, IBAN DE89370400440532013000, Kennzeichen K-AB 123");
  // Each value stays 0 when its type is absent, so the EXPECT_GT checks also prove presence; with
  // several findings of one type, the last one counts.
  double iban = 0, person = 0, plate = 0;
  for (const Detection& d : found) {
    if (d.pii_type == "IBAN") iban = d.confidence;
    if (d.pii_type == "PERSON") person = d.confidence;
    if (d.pii_type == "LICENSE_PLATE") plate = d.confidence;
  }
  EXPECT_GE(iban, 0.95);
  EXPECT_GT(person, 0.0);
  EXPECT_GT(plate, 0.0);
  EXPECT_LT(person, iban);
  // Together the checks fix the order: plate below person below IBAN, with IBAN at 0.95 or more.
  EXPECT_LT(plate, person);
}

TEST(DetectionPatterns, OverlapsLeaveOneFindingPerStretch) {
  // The URL holds an IP address and the e-mail a name-like part; the IBAN's
  // digit groups would read as a phone number on their own.
  const auto found = run_pattern_stage("http://192.168.0.1/status und DE89 3704 0044 0532 0130 00");
  // Exactly two findings remain, one for the URL and one for the IBAN; anything read inside them
  // must have yielded to the longer span.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pii_type, "URL");
  EXPECT_EQ(found[1].pii_type, "IBAN");
  // Findings come in start order and never overlap: each ends at or before the next one starts, so
  // touching spans are allowed.
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_LE(found[i - 1].end, found[i].start);
}

// Faults found on labelled letters and court decisions: what is found at a
// sentence end or after a title, and what must not be taken for a finding.
TEST(DetectionPatterns, FindsAtSentenceEndsAndAfterTitlesWithoutPeriods) {
  // Rows where a period or comma follows an ID, a title lacks its period or titles are chained, a
  // legal form ends without a period, and an IP address follows a version number or the word
  // "Update". The IP rows are the counterweight to the version rows in the next test.
  const std::string tax_id = testing_numbers::tax_id_from_body("4712389404");
  const Finding cases[] = {
      {"Meine Steuer-ID lautet " + tax_id + ".", "TAX_ID", tax_id},
      {"Steuer-ID " + tax_id + ", bitte eintragen", "TAX_ID", tax_id},
      {"Prof. Dr Anna Becker hat unterschrieben", "PERSON", "Anna Becker"},
      {"Sehr geehrter Herr Dr Jonas Weber,", "PERSON", "Jonas Weber"},
      {"Sachverständiger: Prof. Dr.-Ing. Volker Hagedorn.", "PERSON", "Volker Hagedorn"},
      {"Geschäftsführer Dipl.-Kfm. Uwe Krämer, Sitz Bonn", "PERSON", "Uwe Krämer"},
      {"Behandelt von Dr. med. dent. Jana Roth am Montag", "PERSON", "Jana Roth"},
      {"Rückfragen. Die Bühler e.V. hilft gern", "ORGANIZATION", "Bühler e.V."},
      {"Signed by Example Holdings Ltd today", "ORGANIZATION", "Example Holdings Ltd"},
      {"Lieferung an Muster Bau GmbH & Co KG bis Freitag", "ORGANIZATION", "Muster Bau GmbH & Co KG"},
      {"Wir erreichen den Server unter 10.0.0.12 morgens", "IP_ADDRESS", "10.0.0.12"},
      // A version earlier in the sentence; the address is named as one.
      {"Nach dem Update auf Version 2.1 ist der Server unter 10.0.0.12 erreichbar", "IP_ADDRESS", "10.0.0.12"},
      {"Nach dem Update: 192.168.1.20 antwortet wieder", "IP_ADDRESS", "192.168.1.20"},
      {"Die Version ist neu. Der Drucker hat 192.168.1.20 bekommen", "IP_ADDRESS", "192.168.1.20"},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence;
  }
}

TEST(DetectionPatterns, VersionsCitationsTitlesAndIbanDigitsAreNoFindings) {
  const Finding cases[] = {
      {"Version 1.2.3.4 ist erschienen", "IP_ADDRESS", ""},
      {"gemäß Abschnitt 1.2.3.4 des Vertrags", "IP_ADDRESS", ""},
      {"siehe § 2.1.3.4 der Satzung", "IP_ADDRESS", ""},
      {"Das Update auf Version 1.2.3.4 behebt den Fehler; danach läuft 2.10.0.1 stabil.", "IP_ADDRESS", ""},
      {"After the firmware update the printer reports 4.0.2.17 as current", "IP_ADDRESS", ""},
      {"Installiert ist 3.2.1.0-beta seit gestern", "IP_ADDRESS", ""},
      {"Ship 1.4.0.2-RC today", "IP_ADDRESS", ""},
      {"Der Senat R II 2 entschied", "LICENSE_PLATE", ""},
      {"vgl. NJW-RR 2012, 1234 und", "LICENSE_PLATE", ""},
      {"Prof. Dr Anna Becker hat unterschrieben", "PERSON", "Dr Anna"},
      {"IBAN: DE00 4111 1111 1111 1111 ungültig", "CREDIT_CARD", ""},
  };
  for (const Finding& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    // An empty surface bans the type outright; otherwise only that exact span is banned, so the
    // title row still allows the person's name without "Dr".
    if (c.surface.empty()) EXPECT_FALSE(has_type(found, c.type)) << c.sentence;
    else EXPECT_FALSE(has(found, c.type, c.surface)) << c.sentence;
  }
  // The plate and the card rules still find their own.
  EXPECT_TRUE(has(run_pattern_stage("Kennzeichen K-XY 123 geparkt"), "LICENSE_PLATE", "K-XY 123"));
  // These controls show that the rejections above come from the context, not from rules that no
  // longer fire.
  EXPECT_TRUE(has(run_pattern_stage("Karte 4111 1111 1111 1111 belastet"), "CREDIT_CARD", "4111 1111 1111 1111"));
}

// Every run is 200000 characters: 100000 "A." pairs and 50000 "Dr. " groups reach the same length.
// The e-mail appended after a space must still be found, so the stage has to get through the run
// and scan past it.
TEST(DetectionPatterns, LongRunsWithoutSpacesFinishAndStillFindWhatFollows) {
  // Hex dumps, letter runs and dotted runs are where unbounded patterns go quadratic.
  const std::string runs[] = {std::string(200000, 'a'), std::string(100000, 'a') + std::string(100000, ':'),
                              [] {
                                std::string dotted;
                                for (int i = 0; i < 100000; ++i) dotted += "A.";
                                return dotted;
                              }(),
                              "Az. " + std::string(200000, '1'), "http://" + std::string(200000, 'x'),
                              [] {
                                std::string titles;  // a title group repeated past the matcher's stack
                                for (int i = 0; i < 50000; ++i) titles += "Dr. ";
                                return titles;
                              }()};
  for (const std::string& run : runs) {
    const auto found = run_pattern_stage(run + " max@example.de");
    // Only the first ten characters of the run go into the failure message.
    EXPECT_TRUE(has(found, "EMAIL", "max@example.de")) << run.substr(0, 10);
  }
}

// Input that is not valid UTF-8 throws std::invalid_argument: a lead byte \xC3 with no
// continuation byte at the end, and an encoded surrogate.
TEST(DetectionPatterns, RejectsTextThatIsNotUtf8) {
  EXPECT_THROW(run_pattern_stage(std::string("abc\xC3", 4)), std::invalid_argument);
  EXPECT_THROW(run_pattern_stage(std::string("\xED\xA0\x80", 3)), std::invalid_argument);  // a surrogate
  // Empty input is valid and yields no findings rather than an exception.
  EXPECT_TRUE(run_pattern_stage("").empty());
}

}  // namespace
}  // namespace veskor::backend::detection
