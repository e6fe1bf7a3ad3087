// A German letter uploaded as a file and an English letter pasted, each run
// through detection over HTTP: the stored findings hold the organisations
// and addresses of the letter and nothing else of those types.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/documents_api.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

using Findings = std::set<std::pair<std::string, std::string>>;

// Made-up letters; the courts and authorities are real public bodies, the
// people, companies and street addresses are invented.
const std::string kGermanLetter =
    "Hanse Logistik GmbH & Co KG · Am Gierlichshof 45c · 53229 Bonn\n"
    "\n"
    "An das\n"
    "Finanzamt Köln-Altstadt\n"
    "Am Weidenbach 2-4\n"
    "50676 Köln\n"
    "\n"
    "Bad Homburg, den 14. März 2025\n"
    "\n"
    "Sehr geehrte Damen und Herren,\n"
    "\n"
    "das Verfahren vor dem Landgericht Frankfurt am Main (Az. 2-08 O 123/20) ist abgeschlossen; "
    "der BGH hat die Revision nicht zugelassen. Bitte senden Sie den Bescheid an unsere "
    "Zweigstelle Musterweg 5, 61348 Bad Homburg vor der Höhe.\n"
    "Am Montag 12 Uhr sind wir telefonisch erreichbar. Im Jahr 2024 gab es keine Änderungen.\n"
    "\n"
    "Mit freundlichen Grüßen\n";

const std::string kEnglishLetter =
    "Harbour View Consulting Ltd\n"
    "221B Baker Street\n"
    "London NW1 6XE\n"
    "\n"
    "14 March 2025\n"
    "\n"
    "Dear Sir or Madam,\n"
    "\n"
    "The Department for Work and Pensions has forwarded your letter to Leeds City Council. "
    "Please send the signed copy to 88 Elm Street, Apt 4B, Boston, MA 02110, or to our partners "
    "at Northwind Trading plc. Version 1.2.3.4 of the form replaces the one from 10:15:30.\n"
    "\n"
    "Yours faithfully\n";

// The fixture relies on DocumentsApi for the running server, the auth header and the upload,
// paste, get and body_of helpers.
class DetectionLettersApi : public DocumentsApi {
 protected:
  // Runs detection on the document over HTTP and answers its stored findings.
  Findings detect_and_read(const std::string& id) {
    httplib::Client client = server_.client();
    // The detect call streams events. Its stored findings are only read after the stream has
    // ended.
    const StreamAnswer answer = stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_FALSE(answer.events.empty());
    // This guard keeps back() from being called on an empty event list, which would be undefined
    // behaviour. The EXPECT_FALSE above has already reported that failure.
    if (!answer.events.empty()) {
      // A final "complete" event shows detection ran to the end, so the findings read next are the
      // full set.
      EXPECT_EQ(answer.events.back().event, "complete");
    }
    Findings found;
    // Findings that share a type and text merge into one entry, so these tests check which pairs
    // occur, not how often.
    for (const Json& d : body_of(get("/api/documents/" + id + "/detections"), 200))
      found.emplace(d["pii_type"].get<std::string>(), d["text"].get<std::string>());
    return found;
  }

  // The filter narrows the findings to the given types. Each test can then compare whole
  // categories exactly while ignoring dates, case numbers and other types it does not list.
  static Findings of_types(const Findings& all, const std::set<std::string>& types) {
    Findings kept;
    for (const auto& f : all)
      if (types.count(f.first)) kept.insert(f);
    return kept;
  }
};

TEST_F(DetectionLettersApi, GermanLetterUploadedAsAFile) {
  const Json document = body_of(upload("brief.txt", "text/plain", kGermanLetter), 201);
  const Findings found = detect_and_read(document["id"]);
  const Findings expected = {
      {"ORGANIZATION", "Hanse Logistik GmbH & Co KG"},
      {"ADDRESS", "Am Gierlichshof 45c"},
      {"ADDRESS", "53229 Bonn"},
      {"ORGANIZATION", "Finanzamt Köln-Altstadt"},
      {"ADDRESS", "Am Weidenbach 2-4"},
      {"ADDRESS", "50676 Köln"},
      {"ORGANIZATION", "Landgericht Frankfurt am Main"},
      {"ORGANIZATION", "BGH"},
      {"ADDRESS", "Musterweg 5"},
      {"ADDRESS", "61348 Bad Homburg vor der Höhe"},
  };
  // Exact equality here means no ORGANIZATION or ADDRESS beyond the listed ones. "Bad Homburg" in
  // the date line, for instance, must not come back as an ADDRESS.
  EXPECT_EQ(of_types(found, {"ORGANIZATION", "ADDRESS"}), expected);
  // The date is only checked for presence, since the letter may yield other DATE findings as well.
  EXPECT_TRUE(found.count({"DATE", "14. März 2025"}));
  // None of the letter's number runs, such as "2-08 O 123/20", "12 Uhr" or "2024", may come back
  // as IP_ADDRESS or PHONE.
  EXPECT_EQ(of_types(found, {"IP_ADDRESS", "PHONE"}), Findings{});
}

TEST_F(DetectionLettersApi, EnglishLetterPasted) {
  // Pasting takes a different route from the upload above, but detection and reading follow the
  // same path.
  const Findings found = detect_and_read(paste(kEnglishLetter)["id"]);
  const Findings expected = {
      {"ORGANIZATION", "Harbour View Consulting Ltd"},
      {"ADDRESS", "221B Baker Street"},
      {"ADDRESS", "London NW1 6XE"},
      {"ORGANIZATION", "Department for Work and Pensions"},
      {"ORGANIZATION", "Leeds City Council"},
      {"ADDRESS", "88 Elm Street, Apt 4B"},
      {"ADDRESS", "Boston, MA 02110"},
      {"ORGANIZATION", "Northwind Trading plc"},
  };
  EXPECT_EQ(of_types(found, {"ORGANIZATION", "ADDRESS"}), expected);
  EXPECT_TRUE(found.count({"DATE", "14 March 2025"}));
  EXPECT_EQ(of_types(found, {"IP_ADDRESS", "PHONE"}), Findings{});
}

}  // namespace
}  // namespace veskor::backend::testing
