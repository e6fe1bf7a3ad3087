#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/found_people.hpp"

namespace veskor::backend::detection {
namespace {

using Case = PeopleCase;

void expect_people(const std::vector<Case>& cases, const std::vector<KeptPerson>& kept = {}) {
  for (const Case& c : cases) EXPECT_EQ(people(c.text, kept), c.people) << c.text;
}

// The kinds of text of each rule, each with the people it names word for word.
TEST(DetectionNameForms, OfficeAndRoleWordsOfEveryFormAreKeptLikeTitles) {
  expect_people({
      // Compounds whose last part is an office, in both forms.
      {"Frau Ministerialrätin Edeltraud Sielmann hat unterschrieben.", {"Edeltraud Sielmann"}},
      {"Herr Regierungsrat Bonnhoff ist zuständig.", {"Bonnhoff"}},
      {"Frau Amtsrätin Meisenbach antwortet.", {"Meisenbach"}},
      {"Herr Oberstudienrat Quendler unterrichtet.", {"Quendler"}},
      {"Frau Stadträtin Hollerbach lädt ein.", {"Hollerbach"}},
      {"Herr Referatsleiter Tiedgen ruft zurück.", {"Tiedgen"}},
      {"Frau Abteilungsleiterin Wöhlbrandt ist im Urlaub.", {"Wöhlbrandt"}},
      {"Herr Hausmeister Pruskowiak schließt ab.", {"Pruskowiak"}},
      {"Frau Baumeisterin Ilse Dörnbrack plant.", {"Ilse Dörnbrack"}},
      {"Ich war bei Herrn Oberarzt Hesselbarth.", {"Hesselbarth"}},
      {"Herr Geschäftsführer Lindqvist unterschreibt.", {"Lindqvist"}},
      // A family name that is a trade as well, after an office.
      {"Sehr geehrter Herr Kreisbrandmeister Zöllner,", {"Zöllner"}},
      {"Herr Direktor Müller hat zugestimmt.", {"Müller"}},
      {"Frau Landrätin Schmied sprach zuerst.", {"Schmied"}},
      {"Frau Amtsleiterin Jäger ist zuständig.", {"Jäger"}},
      {"Herr Vorsitzender Richter Dr. Lange eröffnete.", {"Lange"}},
      // Nouns made from participles and adjectives.
      {"Frau Vorsitzende Lemke eröffnet die Sitzung.", {"Lemke"}},
      {"Herr Beigeordneter Strunzmann erklärt.", {"Strunzmann"}},
      {"Frau Bevollmächtigte Quirrenbach unterschreibt.", {"Quirrenbach"}},
      {"Herr Sachverständiger Wendtland prüft.", {"Wendtland"}},
      // English offices and ranks.
      {"Dear Alderman Fothergill,", {"Fothergill"}},
      {"Principal Okafor will attend.", {"Okafor"}},
      {"Inspector Ravensworth took the statement.", {"Ravensworth"}},
      {"We thank Councillor Abernethy for the motion.", {"Abernethy"}},
  });
  // The office alone names no one; a family name that ends like an office is a name.
  expect_people({
      {"Sehr geehrte Frau Beigeordnete,", {}},
      {"Sehr geehrter Herr Regierungsrat,", {}},
      {"Dear Alderman,", {}},
      {"Sehr geehrte Frau Vorsitzende Richterin,", {}},
      {"Bitte geben Sie Herrn Direktor Bescheid.", {}},
      {"Da muss ich Frau Ministerin Recht geben.", {}},
      {"Herr Meister kommt morgen.", {"Meister"}},
  });
}

TEST(DetectionNameForms, ParticlesBelongToTheName) {
  expect_people({
      {"Herr zu Stolberg kommt morgen.", {"zu Stolberg"}},
      {"Frau ter Horst hat angerufen.", {"ter Horst"}},
      {"Mr di Stefano called.", {"di Stefano"}},
      {"Ms O'Donoghue replied.", {"O'Donoghue"}},
      {"Sehr geehrte Frau Dr. de la Fuente,", {"de la Fuente"}},
      {"Herr van der Wiel und Frau von Bülow", {"van der Wiel", "von Bülow"}},
      {"Mr McAllister and Mrs MacLeod met.", {"McAllister", "MacLeod"}},
      // Learnt with its particles, the name takes them along later.
      {"Herr zu Stolberg kam. Später sprach zu Stolberg.", {"zu Stolberg", "zu Stolberg"}},
  });
  // A particle after a salutation before a common noun is none: "Herr der Ringe".
  expect_people({
      {"Wir lasen Herr der Ringe.", {}},
      {"Die Frau von nebenan", {}},
  });
}

TEST(DetectionNameForms, EveryNameOfAGreetingLineIsFoundWhole) {
  expect_people({
      {"Hallo Wiebke, Ove und Marten kommen später.", {"Wiebke", "Ove", "Marten"}},
      {"Morning Hugo, Imogen Castleton here.", {"Hugo", "Imogen Castleton"}},
      {"Hi Tamsin and Rowan, see you at noon.", {"Tamsin", "Rowan"}},
      {"Evening Gwendolyn,\nthe keys are under the mat.", {"Gwendolyn"}},
  });
  expect_people({
      {"Hallo Wiebke, Brot und Butter sind da.", {"Wiebke"}},
  });
}

TEST(DetectionNameForms, AKnownGivenNameMakesTheWordAfterItTheFamilyName) {
  expect_people({
      {"Irmgard Pöschelt hat geschrieben.", {"Irmgard Pöschelt"}},
      {"Gestern rief Waltraud Krümmelbein an.", {"Waltraud Krümmelbein"}},
      {"Nakamura Haruto und Lim Jiwoo kommen.", {"Nakamura Haruto", "Lim Jiwoo"}},
      // Korean given names of two syllables written as one word.
      {"Choi Minseo und Yoon Eunji nehmen teil.", {"Choi Minseo", "Yoon Eunji"}},
      {"Kang Dowon signed the form.", {"Kang Dowon"}},
  });
  // A common word after the given name is none.
  expect_people({
      {"Irmgard Zeitung lesen", {}},
  });
}

TEST(DetectionNameForms, AbbreviationsOfLettersAreNoInitials) {
  expect_people({
      {"Erfasst ist z. B. Backware aller Art.", {}},
      {"So a. A. Müller-Glöge in der Kommentierung.", {}},
      {"Vgl. u. a. Schmidt, s. o. Meier und z. T. Becker.", {}},
      {"Die Regel gilt i. S. d. Vorschrift.", {}},
      {"Es ist z.B. Backware.", {}},
  });
  // A person's initials still are.
  expect_people({
      {"Der Zeuge H. Krause sagte aus.", {"H. Krause"}},
      {"Bericht von M. Schröder", {"M. Schröder"}},
  });
}

TEST(DetectionNameForms, ARoadNamedAfterAPersonIsAnAddress) {
  expect_people({
      {"Wir wohnen Prince Albert Road 12, London.", {}},
      {"Die Praxis liegt in der Bismarckallee 3.", {}},
      {"Our office is at 4 Charles Darwin Avenue.", {}},
      {"Treffpunkt: Konrad-Adenauer-Straße 7", {}},
      {"Sir Winston Churchill Road is closed today.", {}},
      {"Edith Cavell Way 19 is the new depot.", {}},
      {"Please write to Florence Nightingale Lane 4, Derby.", {}},
  });
}

TEST(DetectionNameForms, SpeakersInCapitalsArePeopleAndRolesBeforeAColonAreNot) {
  expect_people({
      {"HOLLINGWORTH: Wir beginnen.\nPEMBERTON: Einverstanden.", {"HOLLINGWORTH", "PEMBERTON"}},
      {"[10:02] Admin: Der Server startet neu.", {}},
      {"[10:03] Moderator: Bitte beim Thema bleiben.", {}},
      {"NOTE: the meeting moved.\nANLAGE: Protokoll", {}},
  });
}

// A family name learnt from a kept person that is also a place or a common
// noun is found alone only where a cue says a person stands there.
TEST(DetectionNameForms, ALearntNameThatIsAPlaceOrANounNeedsAPersonCue) {
  const std::vector<KeptPerson> kept = {{"Bertold Rheine", 1.0}, {"Ute Kammer", 1.0}, {"Hildegard Quastenberg", 1.0}};
  expect_people(
      {
          {"Rheine bat um Rückruf. Die Tagung in Rheine beginnt um neun.", {"Rheine"}},
          {"Die Kammer hat entschieden.", {}},
          {"Frau Kammer hat entschieden.", {"Kammer"}},
          {"Kammers Antrag liegt vor, die Kammer tagt.", {"Kammer"}},
          {"Rheine's reply came in Rheine.", {"Rheine"}},
          // A name that is no place or word is found alone as before.
          {"Quastenberg hat gezahlt.", {"Quastenberg"}},
      },
      kept);
}

}  // namespace
}  // namespace veskor::backend::detection
