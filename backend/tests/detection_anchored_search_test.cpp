// The built-in expressions searched only near their anchors must find what a
// scan over the whole text finds, on text shaped to strain the anchors: blank
// runs and no-break spaces, legal forms of several words, matches that touch,
// joins of partners' names at the text's ends, cue phrases in either case and
// with the letters PCRE2 takes for the same letter in another case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/anchored_search.hpp"
#include "detection/pattern_catalog.hpp"
#include "support/match_spans.hpp"

namespace veskor::backend::detection {
namespace {

TEST(DetectionAnchoredSearch, FindsWhatTheWholeScanFinds) {
  std::vector<std::string> texts = {
      "Bitte an anna.becker+post@example.de, a@b.de oder x@y",
      "Server fe80::1ff:fe23:4567:890a und ::1, 2001:db8::8a2e:370:7334; Uhr 10:30 Anschrift:",
      "Hauptstraße 12, Alte Gartenstraße\u00a07a, Sankt-Anna-Weg  3 - 5, Berliner Str. 4, Am Ring 9, ring 4",
      "die Wohnung Berliner Straße 7 und Kurfürstendamm 21; Neue Allee\t12b;Lindenweg 1",
      "Muster & Partner GmbH, Example Holdings Ltd., Acme Co., Ltd und Weber Bau GmbH & Co. KG sowie Bühler e. V.",
      "Die Siemens AG München, Foo Bar Baz Qux GmbH, Leeds City Council, Example\u00a0GmbH, X AG AG",
      "Rückfragen. Die Bühler e.V. und die Müller UG (haftungsbeschränkt) sowie die University Hospital",
      "Straße 1 Weg 2 GmbH 3 AG : @ \u3000Ltd \u2003GmbH",
      "Hill, Smith and Jones; Müller & Partner, Weber  &  Söhne, Baker & McKenzie, O'Brien and Sons,"
      " Müller &\u00a0Schmidt, Lutz\tund Meier, Ünal & Öztürk, and Jones & und Meier & a",
      "Hill,\u00a0 Smith,\u00a0 Moore,\u00a0 Brown and Jones; Herren Müller, Schmidt, Weber & Meier; Dr. Weber & Partner",
      "SSN: 536-22-1984, Social Security No. 536 22 1984, \u017Focial \u017Fecurity number 536-22-1984, SS# 536221984,"
      " xSSN 536-22-1984, SSSN 536-22-1984",
      "NINO QQ 12 34 56 C, National Insurance number: AB123456C, NI no. AB 12 34 56 D, NINI no. AB123456C",
      "Versicherungsnummer 1234 010180, SV-Nr. 1234010180, VSNR: 1234 010180, RVNR 1234010180, \u017FVNR 1234010180",
      "Reisepass C01X00T47, Pass-Nr. C01X00T47, ID card no. L01X00T47, Personalausweis: T22000129, document number"
      " C01X00T47, Identity Card: L01X00T47",
      "Driver's licence: B072RRE2I55, FÜHRERSCHEIN-Nr. B072RRE2I55, Führerscheinnummer B072RRE2I55, DRIVING LICENSE"
      " AB12345",
      "Kontonummer 1234567, \u212Aonto: 1234567, Kto.-Nr. 12345678, BLZ 370 400 44, k\u212Aonto 1234567",
      "Bank account no. 12345678901, Acct # 1234567, routing number 021000021, ABA 021000021, RTN: 021000021,"
      " Transit number 021000021, Sort code 12-34-56, SORT CODE: 12-34-56",
      "Phone: 2125551234, call me at 212-555-1234, Tel. 2125551234, cell: +1 2125551234, FAX 2125551234,"
      " Ph. 2125551234, TELEPHONE NUMBER 2125551234, MobilePhone 2125551234, ph",
      "536 22 1984, 078 05 1120; 1237 010180 und 1237 01 01 80, 030 12 3456, 12 536 22 1984, 536 22 1984 5, 9 1237"
      " 01 01 80,536 22 1984",
      "1237 01 0180 536 22 1984",
      "NI AB123456C, QQ 12 34 56 C; Invoice AB123456C, XAB123456C, ab123456C, ÄB123456C, AB 123456 C AB12",
      "Personalausweis Nr. LZ6311T47, Reisepass Nr.: C8R2NFJ5T, Dokumenten-Nr. T22000129, PASSPORT # A12345678,"
      " Führerschein Nr. B0720AB1X51, Driver License Number: D4821937, DL#: Y8841207, dl no. Y8841207, xDL# Y8841207,"
      " PA-Nr. LZ6311T47, pa nr. LZ6311T47, DLN: MORGA753116SM9IJ, Pass Nr. C01X00T47",
      "Kontonummer: 12 345 678, Konto Nr. 1234 5678, auf Konto 84000, KTO. 123456, A/C No. 41536278, a/c 41536278,"
      " Acc. No. 41536278, xA/C 41536278, account 40010, Account Number: 4153 6278, Sort Code: 20 45 77, sort code 204577",
      "Phone: 503.284.1170, Tel 503 284 1170, call me on 503-284-1170, FAX 503.284.1170, ph 503.284.117",
      "Road 1 Prince Albert Road 12, King's Road\u00a05-7, One Two Three Four Five Street  9, Main St. 4,"
      " O'Connell\tStreet 3a, Lloyd-George Avenue\u2003 8, XRoad 5, Mews 2, Abbey Road 1969, Park Lane 5",
  };
  // Machine-readable lines of every length around the shortest and longest,
  // at every offset within the scan's stride, alone, side by side and at the
  // text's end.
  for (const std::size_t length : {29, 30, 31, 44, 45}) {
    const std::string line = std::string("P<DEUMUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<<<").substr(0, length);
    for (std::size_t offset = 0; offset <= 16; ++offset) {
      texts.push_back(std::string(offset, 'x') + " " + line + " ");
      texts.push_back(std::string(offset, ' ') + line + "\n" + line);
      texts.push_back(std::string(offset, 'A') + line);
    }
  }
  for (const BuiltinPattern& pattern : builtin_patterns()) {
    if (pattern.anchor == nullptr) continue;
    const PcreRegex regex(pattern.expression, true);
    for (const std::string& text : texts) {
      EXPECT_EQ(testing::match_spans(regex, text, pattern.anchor), testing::match_spans(regex, text, nullptr))
          << pattern.pii_type << " in: " << text;
    }
  }
}

}  // namespace
}  // namespace veskor::backend::detection
