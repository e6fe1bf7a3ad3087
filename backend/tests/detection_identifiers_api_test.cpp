// A German and an English letter with social security, identity document and
// bank account numbers and people named in several ways, pasted, detected and
// anonymized over HTTP: every identifier is found and replaced, and the
// mentions of one person share one placeholder. A CSV file's name columns
// mark their cells as names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/documents_api.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

using Findings = std::set<std::pair<std::string, std::string>>;

// Made-up letters; the numbers are specimen numbers or invented ones that pass their check rules.
const std::string kGermanLetter =
    "Maximilian Schröder\n"
    "Lindenallee 14\n"
    "50668 Köln\n"
    "\n"
    "Sehr geehrter Herr Schröder,\n"
    "\n"
    "Ihre Versicherungsnummer 65 170839 J 003 und die Ihrer Frau (RV-Nr.: 12010185M007) liegen uns vor.\n"
    "Zur Identifikation nennen Sie bitte Ihre Personalausweisnummer L01X00T47 oder die Reisepassnummer "
    "C01X00T47. Die Erstattung geht auf die Kontonummer 532013000, BLZ 370 400 44. "
    "M. Schröder hat den Antrag am 12.03.2025 unterschrieben.\n"
    "\n"
    "Mit freundlichen Grüßen\n"
    "Jonas Weber\n";

const std::string kEnglishLetter =
    "Dear Ms Nishiyama,\n"
    "\n"
    "My name is Tomomi Nishiyama and my friend is Bonifacy Kaczmarek. My social security number is "
    "536-22-1984 (SSN: 536 22 1984 on the older form), my National Insurance number QQ 12 34 56 C, "
    "and my passport number is 533401372. Please pay into account number 12345678, routing number "
    "021000021, or call (949) 666 - 6666; my phone 9498888888 works too.\n"
    "Authors: Allison, Timothy B.; Mattmann, Chris A.\n";

// Fixture on top of DocumentsApi whose helpers work on one stored document id; each test follows
// the same order: paste or upload, then detect_and_read, then anonymize, then check the findings
// and the anonymized text.
class DetectionIdentifiersApi : public DocumentsApi {
 protected:
  // Runs detection on the document and then reads back what was stored. Each detection becomes a
  // (pii_type, text) pair in a set, so two mentions with the same surface count once and the order
  // of detections does not matter.
  Findings detect_and_read(const std::string& id) {
    httplib::Client client = server_.client();
    // Detection answers as a stream, so it goes through stream_request on its own client; on
    // failure the streamed body is printed to show what went wrong.
    const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
    // EXPECT rather than ASSERT: a failed detect still lets the read below run and report its own
    // result.
    EXPECT_EQ(answer.status, 200) << answer.body;
    Findings found;
    // The findings come from the separate detections listing, not from the streamed events, so
    // what is checked is what the server kept.
    for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200))
      found.emplace(d["pii_type"].get<std::string>(), d["text"].get<std::string>());
    return found;
  }

  std::string anonymize(const std::string& id) {
    // Posts an empty JSON object as the request body and returns only the "anonymized_text" field
    // of the 200 answer.
    return body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200)["anonymized_text"];
  }

  // For each expected pair, checks two things: that it was detected with exactly that type, and
  // that its surface text no longer occurs anywhere in the anonymized text.
  static void expect_found_and_replaced(const Findings& found, const std::string& anonymized,
                                        const Findings& expected) {
    for (const auto& finding : expected) {
      EXPECT_TRUE(found.count(finding)) << finding.first << " " << finding.second;
      // A plain substring search, so a surface left in clear anywhere, even inside a longer kept
      // passage, fails the check; the whole anonymized text is printed to find it.
      EXPECT_EQ(anonymized.find(finding.second), std::string::npos) << finding.second << " in\n" << anonymized;
    }
  }
};

// The German letter names the sender in full, again as "Herr Schröder" and as "M. Schröder", and
// signs with a second person; all three forms must share one placeholder, and the signer must get
// another.
TEST_F(DetectionIdentifiersApi, GermanLetter) {
  const std::string id = paste(kGermanLetter)["id"];
  const Findings found = detect_and_read(id);
  const std::string anonymized = anonymize(id);
  expect_found_and_replaced(found, anonymized,
                            {{"PERSON", "Maximilian Schröder"},
                             {"PERSON", "M. Schröder"},
                             {"SSN", "65 170839 J 003"},
                             {"SSN", "12010185M007"},
                             {"ID_CARD", "L01X00T47"},
                             {"ID_CARD", "C01X00T47"},
                             {"BANK_ACCOUNT", "532013000"},
                             {"BANK_ACCOUNT", "370 400 44"},
                             {"PERSON", "Jonas Weber"}});
  // Whole name, salutation with the family name and initial with the family name: one person.
  EXPECT_EQ(anonymized.rfind("[PERSON_1]\n", 0), 0u) << anonymized;
  // The family name after the salutation must be replaced by the placeholder of the full name,
  // while "Herr" and the comma stay in clear.
  EXPECT_NE(anonymized.find("Sehr geehrter Herr [PERSON_1],"), std::string::npos) << anonymized;
  EXPECT_NE(anonymized.find("[PERSON_1] hat den Antrag"), std::string::npos) << anonymized;
  // The signer stands alone on the last line, so the placeholder is searched with a newline on
  // both sides.
  EXPECT_NE(anonymized.find("\n[PERSON_2]\n"), std::string::npos) << anonymized;
}

// The English letter names its reader only by title and family name before the full name appears,
// writes the SSN twice in different groupings, and lists authors as "Family, Given Initial."; each
// of these must be found with the type given.
TEST_F(DetectionIdentifiersApi, EnglishLetter) {
  const std::string id = paste(kEnglishLetter)["id"];
  const Findings found = detect_and_read(id);
  const std::string anonymized = anonymize(id);
  expect_found_and_replaced(found, anonymized,
                            {{"PERSON", "Tomomi Nishiyama"},
                             {"PERSON", "Bonifacy Kaczmarek"},
                             {"PERSON", "Allison, Timothy B."},
                             {"PERSON", "Mattmann, Chris A."},
                             {"SSN", "536-22-1984"},
                             {"SSN", "536 22 1984"},
                             {"SSN", "QQ 12 34 56 C"},
                             {"ID_CARD", "533401372"},
                             {"BANK_ACCOUNT", "12345678"},
                             {"BANK_ACCOUNT", "021000021"},
                             {"PHONE", "(949) 666 - 6666"},
                             {"PHONE", "9498888888"}});
  // "Ms Nishiyama" before the whole name is the same person.
  EXPECT_EQ(anonymized.rfind("Dear Ms [PERSON_1],", 0), 0u) << anonymized;
  // Both names in one sentence: the full name reuses the salutation's placeholder and the friend
  // gets the next number. The author placeholders are not checked here, only their removal.
  EXPECT_NE(anonymized.find("My name is [PERSON_1] and my friend is [PERSON_2]."), std::string::npos) << anonymized;
}

// The cue words in the forms people write them, a phone number in brackets,
// and what only looks like a number or a place: the look-alikes stay in
// clear, and the brackets stay around the placeholder.
TEST_F(DetectionIdentifiersApi, WrittenCueFormsAndLookalikes) {
  // The lines before the last two hold cue words in their written forms; the last two hold an
  // SSN-shaped spare part number, an NI-shaped voucher code, a five-digit ledger account after
  // "Konto", and capitalised common nouns, all of which must stay verbatim.
  const std::string text =
      "Personalausweis Nr. LZ6311T47, Reisepass Nr.: C8R2NFJ5T, Führerschein Nr. B0720AB1X51.\n"
      "Driver License Number: D4821937; DL#: Y8841207\n"
      "Bankleitzahl: 200 505 50, Kontonummer: 12 345 678; Sort Code: 20 45 77, A/C No. 41536278\n"
      "Phone: 503.284.1170\n"
      "Rückfragen bitte an Tel. (0761 45 33 92).\n"
      "Das Ersatzteil 512-34-8876 und der Gutscheincode SP482913B; gebucht auf Konto 84000.\n"
      "Wir melden uns bis Mitte März. Nach Ende der Probezeit gilt das. Aus Sinn und Zweck folgt es.\n";
  const std::string id = paste(text)["id"];
  const Findings found = detect_and_read(id);
  const std::string anonymized = anonymize(id);
  expect_found_and_replaced(found, anonymized,
                            {{"ID_CARD", "LZ6311T47"},
                             {"ID_CARD", "C8R2NFJ5T"},
                             {"ID_CARD", "B0720AB1X51"},
                             {"ID_CARD", "D4821937"},
                             {"ID_CARD", "Y8841207"},
                             {"BANK_ACCOUNT", "200 505 50"},
                             {"BANK_ACCOUNT", "12 345 678"},
                             {"BANK_ACCOUNT", "20 45 77"},
                             {"BANK_ACCOUNT", "41536278"},
                             {"PHONE", "503.284.1170"},
                             {"PHONE", "0761 45 33 92"}});
  // The placeholder number is left open; only the opening bracket before it is fixed.
  EXPECT_NE(anonymized.find("Tel. ([PHONE_"), std::string::npos) << anonymized;
  // The closing bracket and the full stop must follow a placeholder, so neither bracket is
  // swallowed into the phone finding.
  EXPECT_NE(anonymized.find("]).\n"), std::string::npos) << anonymized;
  // Each look-alike line is searched as one whole string, so replacing any single token in it
  // fails the check.
  for (const std::string clear : {"Das Ersatzteil 512-34-8876 und der Gutscheincode SP482913B; gebucht auf Konto 84000.",
                                  "bis Mitte März. Nach Ende der Probezeit gilt das. Aus Sinn und Zweck folgt es."}) {
    EXPECT_NE(anonymized.find(clear), std::string::npos) << anonymized;
  }
}

// Codes named by the words before them (a model, catalogue, article or card
// number, a key, a page), a ledger account beside a booking word, a road, a
// path, a numbered part and a title of common nouns stay in clear; phone
// numbers after a contact cue and in international form are replaced.
TEST_F(DetectionIdentifiersApi, NamedCodesRoadsAndTitlesStayContactNumbersGo) {
  // Each of these lines must come through unchanged; none of them may produce a finding at all.
  const std::vector<std::string> clear = {
      "Meldung Krankenkasse",
      "Modellnummer 219-55-4032, Katalognummer 401-35-2277, Gift card 536-22-1984.",
      "Artikelnummer des Hilfsmittels: 219-55-4033; Bonus-Schlüssel NE482913D; vgl. S. 123-45-6789.",
      "Konto 410000 (Materialaufwand)",
      "Auf der Bundesstraße 27 und dem Wanderweg 12 ging es zu Microengineering 2."};
  // Every line ends with a newline, the same form that is searched for in the loop further down.
  std::string text;
  for (const std::string& line : clear) text += line + "\n";
  // The dash before the international number is an en dash, not a hyphen; both phone lines come
  // after all the clear lines.
  text += "Contact: 206.555.0172\nSMS export – +44 7700 900123\n";
  const std::string id = paste(text)["id"];
  const Findings found = detect_and_read(id);
  const std::string anonymized = anonymize(id);
  // Exact equality: the two phone numbers must be the only findings, so any detection in the clear
  // lines fails here even if the anonymizer left it in place.
  EXPECT_EQ(found, (Findings{{"PHONE", "206.555.0172"}, {"PHONE", "+44 7700 900123"}}));
  expect_found_and_replaced(found, anonymized, {{"PHONE", "206.555.0172"}, {"PHONE", "+44 7700 900123"}});
  for (const std::string& line : clear) EXPECT_NE(anonymized.find(line + "\n"), std::string::npos) << anonymized;
  EXPECT_NE(anonymized.find("Contact: [PHONE_"), std::string::npos) << anonymized;
  // The contact cue stays in front of the placeholder.
  EXPECT_NE(anonymized.find("SMS export – [PHONE_"), std::string::npos) << anonymized;
}

// A CSV whose header names first- and last-name columns; single words like "Tim" or "Tom" are
// expected as PERSON because of the column they sit in.
TEST_F(DetectionIdentifiersApi, CsvWithNameColumns) {
  const std::string csv =
      "id,firstname,lastname,email\n"
      "1,Oscar,Tim,oscar@example.org\n"
      "2,Joe,Tom,joe@example.org\n";
  // An upload, unlike a paste, is expected to answer with status 201 before its id is read.
  const std::string id = body_of(upload("people.csv", "text/csv", csv), 201)["id"];
  const Findings found = detect_and_read(id);
  const std::string anonymized = anonymize(id);
  expect_found_and_replaced(found, anonymized,
                            {{"PERSON", "Oscar"},
                             {"PERSON", "Tim"},
                             {"PERSON", "Joe"},
                             {"PERSON", "Tom"},
                             {"EMAIL", "oscar@example.org"},
                             {"EMAIL", "joe@example.org"}});
  // The header row, everything before the first newline, must stay as it was; the column names
  // must not be replaced.
  EXPECT_EQ(anonymized.substr(0, anonymized.find('\n')), "id,firstname,lastname,email");
}

// The article column holds an NI-shaped and an SSN-shaped code, and its header marks them as
// article numbers, so neither may be detected.
TEST_F(DetectionIdentifiersApi, CsvArticleColumnHoldsNoPersonalNumbers) {
  const std::string csv =
      "Artikelnummer,Bezeichnung,Kunde\n"
      "AB123456C,Kugellager,Oscar Tim\n"
      "512-34-8876,Dichtung,Joe Tom\n";
  const std::string id = body_of(upload("artikel.csv", "text/csv", csv), 201)["id"];
  const Findings found = detect_and_read(id);
  // No finding of any type may contain either code, so a longer finding that spans the code and
  // its neighbouring cells also fails.
  for (const auto& [type, surface] : found) {
    EXPECT_TRUE(surface.find("AB123456C") == std::string::npos && surface.find("512-34-8876") == std::string::npos)
        << type << " " << surface;
  }
  const std::string anonymized = anonymize(id);
  // Each code must stay in clear together with the cell that follows it; the customer names in the
  // last column are not checked.
  EXPECT_NE(anonymized.find("AB123456C,Kugellager,"), std::string::npos) << anonymized;
  EXPECT_NE(anonymized.find("512-34-8876,Dichtung,"), std::string::npos) << anonymized;
}

}  // namespace
}  // namespace veskor::backend::testing
