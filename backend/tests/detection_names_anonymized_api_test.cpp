// People's names as a user meets them: each text is pasted into a project of
// its own, detected over HTTP, every finding confirmed and the text
// anonymized; the anonymized copy is read word for word. Labels stay, every
// form of one person takes one placeholder, a name that is also a word takes
// its placeholder only where it names the person, and a greeting, a
// signature or a list names its people whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/documents_api.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::testing {
namespace {

struct AnonymizedCase {
  std::string text;
  std::string anonymized;
};

class DetectionNamesAnonymizedApi : public DocumentsApi {
 protected:
  // The text anonymized with every finding of its own project confirmed.
  std::string anonymized(const std::string& text) {
    const std::string project =
        body_of(post("/api/projects", {{"name", "Akte " + std::to_string(++projects_)}}), 201)["id"];
    const std::string id = body_of(post("/api/documents/paste", {{"text", text}, {"project_id", project}}), 201)["id"];
    httplib::Client client = server_.client();
    EXPECT_EQ(stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_).status, 200);
    body_of(post("/api/documents/" + id + "/detections/bulk-update", {{"action", "confirm_all"}}), 200);
    return body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200)["anonymized_text"];
  }

  void expect_anonymized(const std::vector<AnonymizedCase>& cases) {
    for (const AnonymizedCase& c : cases) EXPECT_EQ(anonymized(c.text), c.anonymized) << c.text;
  }

  int projects_ = 0;
};

// A field's label before its colon is never a speaker; a name after a
// label of a name is the person.
TEST_F(DetectionNamesAnonymizedApi, LabelsBeforeAColonStayAndNamesAfterThemGo) {
  expect_anonymized({
      {"IBAN: DE02 1203 0000 0000 2020 51\nBIC: GENODEF1S10\nBetreff: Nebenkosten\nAdmin: Zugang gesperrt\n"
       "Tel.: 0421 998877\nKontoinhaber: Irmtraud Ostendorp\n",
       "IBAN: [IBAN_1]\nBIC: GENODEF1S10\nBetreff: Nebenkosten\nAdmin: Zugang gesperrt\n"
       "Tel.: [PHONE_1]\nKontoinhaber: [PERSON_1]\n"},
      {"BETREFF: Mahnung\nADMIN: Neustart\nHINWEIS: bitte zahlen\nKUNDE: Falk Heidemann\n",
       "BETREFF: Mahnung\nADMIN: Neustart\nHINWEIS: bitte zahlen\nKUNDE: [PERSON_1]\n"},
      {"[09:12] Admin: Der Server startet neu.\n[09:13] Wibke: Danke!\n[09:14] Support: Ticket zu.\n",
       "[09:12] Admin: Der Server startet neu.\n[09:13] [PERSON_1]: Danke!\n[09:14] Support: Ticket zu.\n"},
  });
}

// The whole name, the salutation with the family name, the initial with the
// family name (with or without a blank after its period) and the family
// name alone are one person; initials spaced or not are one form.
TEST_F(DetectionNamesAnonymizedApi, EveryFormOfOnePersonTakesOnePlaceholder) {
  expect_anonymized({
      {"Sehr geehrter Herr Lambert Ohlendorf,\nHerr Ohlendorf hat zugestimmt; L. Ohlendorf zeichnete.",
       "Sehr geehrter Herr [PERSON_1],\nHerr [PERSON_1] hat zugestimmt; [PERSON_1] zeichnete."},
      {"Dear Ms Cordelia Fairweather,\nMs Fairweather confirmed. C. Fairweather signed.",
       "Dear Ms [PERSON_1],\nMs [PERSON_1] confirmed. [PERSON_1] signed."},
      {"Autoren: J.P. Wexford und J. P. Wexford.", "Autoren: [PERSON_1] und [PERSON_1]."},
      {"Hedwig Sommer schrieb uns. Frau Sommers Antrag liegt vor.",
       "[PERSON_1] schrieb uns. Frau [PERSON_1]s Antrag liegt vor."},
  });
}

// A name that is also a common noun, a season or a place takes its
// placeholder only where a cue says it names the person; in a compound it is
// part of another name.
TEST_F(DetectionNamesAnonymizedApi, ANameThatIsAWordTooIsReplacedOnlyWhereItNamesThePerson) {
  expect_anonymized({
      {"Sehr geehrte Frau Hedwig Sommer,\nim Sommer bleibt die Praxis zu. Frau Sommer wurde informiert.",
       "Sehr geehrte Frau [PERSON_1],\nim Sommer bleibt die Praxis zu. Frau [PERSON_1] wurde informiert."},
      {"Dear Mr Hunter,\nthe hunter crossed the field. Mr Hunter called.",
       "Dear Mr [PERSON_1],\nthe hunter crossed the field. Mr [PERSON_1] called."},
      {"Herr Jost Goerdeler wohnt in der Carl-Goerdeler-Straße 12. Goerdeler sagte zu.",
       "Herr [PERSON_1] wohnt in der [ADDRESS_1]. [PERSON_1] sagte zu."},
  });
}

// A greeting line names one person up to its comma, a town or a month at
// its end too; an office alone is a cue; a greeting, a list after its label,
// a speaker in capitals and a signature name their people.
TEST_F(DetectionNamesAnonymizedApi, GreetingsOfficesListsAndSignaturesNameTheirPeopleWhole) {
  expect_anonymized({
      {"Sehr geehrter Herr Wiard Leer,\nvielen Dank.", "Sehr geehrter Herr [PERSON_1],\nvielen Dank."},
      {"Guten Tag Okko Lingen,\nbitte melden Sie sich.", "Guten Tag [PERSON_1],\nbitte melden Sie sich."},
      {"Sehr geehrte Frau Jolanthe Emden,\nunser Büro in Emden ist offen.",
       "Sehr geehrte Frau [PERSON_1],\nunser Büro in [LOCATION_1] ist offen."},
      {"Kreisbrandmeister Heiko Tammen berichtet. Beigeordnete Imke Reents stimmt zu.",
       "Kreisbrandmeister [PERSON_1] berichtet. Beigeordnete [PERSON_2] stimmt zu."},
      {"Hallo Frauke,\nTeilnehmer: Harms, Gesche; Eilers, Arend\nVIELHABER: Wir beginnen.\n"
       "Mit freundlichen Grüßen\nJannes Oltmanns\n",
       "Hallo [PERSON_1],\nTeilnehmer: [PERSON_2]; [PERSON_3]\n[PERSON_4]: Wir beginnen.\n"
       "Mit freundlichen Grüßen\n[PERSON_5]\n"},
  });
}

// A word no list knows before a known family name, a month as family name
// and a given name before a family name the text names a person by stay
// with the person; an article after a family name and an event's name with
// a particle are no part of a name.
TEST_F(DetectionNamesAnonymizedApi, TheWholeNameAndNothingAroundIt) {
  expect_anonymized({
      {"Gestern rief Wulfhard Kowalczyk an.", "Gestern rief [PERSON_1] an."},
      {"Herr Behrend März kommt morgen.", "Herr [PERSON_1] kommt morgen."},
      {"Hildegard Quastenberg schrieb, und Jasper Quastenberg antwortete.",
       "[PERSON_1] schrieb, und [PERSON_2] antwortete."},
      {"Lambert Ohlendorf rief an. Fest steht, dass Ohlendorf den Antrag stellte.",
       "[PERSON_1] rief an. Fest steht, dass [PERSON_1] den Antrag stellte."},
      {"Das Gutachten von Gisbert von der Heydt liegt vor.", "Das Gutachten von [PERSON_1] liegt vor."},
      {"Das Rock de Luxe Konzert beginnt um acht. Frau Marie de la Cruz kommt.",
       "Das Rock de Luxe Konzert beginnt um acht. Frau [PERSON_1] kommt."},
  });
}

}  // namespace
}  // namespace veskor::backend::testing
