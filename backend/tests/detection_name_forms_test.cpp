#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"
#include "support/found_people.hpp"

namespace veskor::backend::detection {
namespace {

using Case = PeopleCase;

void expect_people(const std::vector<Case>& cases, const std::vector<KeptPerson>& kept = {}) {
  for (const Case& c : cases) EXPECT_EQ(people(c.text, kept), c.people) << c.text;
}

// The text with every finding of the pattern stage replaced by its type in
// brackets, as the anonymized copy reads it word for word.
std::string masked(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  for (const Candidate& c : resolve_overlaps(find_pattern_candidates(text))) {
    out.append(text.substr(at, c.span.begin - at)).append("[").append(c.pii_type).append("]");
    at = c.span.end;
  }
  return out.append(text.substr(at));
}

struct MaskCase {
  std::string text;
  std::string masked;
};

void expect_masked(const std::vector<MaskCase>& cases) {
  for (const MaskCase& c : cases) EXPECT_EQ(masked(c.text), c.masked) << c.text;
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

// A label of a field before its colon is no speaker, whatever name the lists
// know with its letters; speakers in capitals after a title or with two
// family names joined are people, the title outside the name.
TEST(DetectionNameForms, FieldLabelsAreNoSpeakersAndCapitalSpeakersAreWhole) {
  expect_masked({
      {"IBAN: DE02 1203 0000 0000 2020 51\nNINO: AB 12 34 56 C", "IBAN: [IBAN]\nNINO: [SSN]"},
      {"Iban: DE02 1203 0000 0000 2020 51", "Iban: [IBAN]"},
      {"ADMIN: Neustart um zwölf\nBETREFF: Ihr Antrag vom Montag", "ADMIN: Neustart um zwölf\nBETREFF: Ihr Antrag vom Montag"},
      {"E-MAIL: ruth@example.org\nTEL: 030 4411 2233", "E-MAIL: [EMAIL]\nTEL: [PHONE]"},
      {"DR OKAFOR: We begin with item two.\nMRS PEMBERTON-HOLT: Seconded.",
       "DR [PERSON]: We begin with item two.\nMRS [PERSON]: Seconded."},
      {"HARGREAVES-FINCH: Noted.\nMR CHAIRMAN: Thank you.", "[PERSON]: Noted.\nMR CHAIRMAN: Thank you."},
  });
}

// An article after a name opens a phrase; only after a particle is it one too.
TEST(DetectionNameForms, AnArticleIsAParticleOnlyAfterAParticle) {
  expect_people({
      {"Sie sagte, dass Kowalski den Antrag gestellt hat.", {}},
      {"Wir hörten, dass Albers der Kommission schrieb.", {}},
      {"Gestern schrieb Ludwig von der Heyde an uns.", {"Ludwig von der Heyde"}},
      // Between a given name, one that is a common word as well, and a
      // family name no list knows, the particles join them into one person.
      {"Am Montag rief Hans von den Driesch an.", {"Hans von den Driesch"}},
      {"Peter van der Meulen hat den Antrag unterschrieben.", {"Peter van der Meulen"}},
      {"Mark van den Oeverkamp reviewed the draft.", {"Mark van den Oeverkamp"}},
      {"Will de la Tourvelle sent the minutes.", {"Will de la Tourvelle"}},
      {"Sehr geehrter Herr Hinnerk von der Wettering,", {"Hinnerk von der Wettering"}},
      {"Direktor Frank van Oostveen kommt.", {"Frank van Oostveen"}},
  });
  // An article after a given name, or particles before a common noun, join nothing.
  expect_people({
      {"Sie sah, dass Brandt den Melder ausgelöst hat.", {}},
      {"Wir trennten Mark von den Seiten des Hefts.", {}},
      {"Er nahm Paul von der Verwaltung mit.", {}},
      {"Mark den Termin im Kalender vor.", {}},
  });
  // After a capitalised word and a particle of another language the next
  // word goes on what that word opens and opens no name, and after a given
  // name that is a common word the particles lead to the family name: an
  // event's or a place's name is no person.
  expect_people({
      {"Das Rock de Luxe Konzert beginnt um acht.", {}},
      {"Die Soul de Luxe Gala war voll.", {}},
      {"Beim Jazz de Luxe Abend tanzen alle.", {}},
      {"Die Gala de Luxe Nacht war voll.", {}},
      {"Im Salon de Luxe Keller tanzen alle.", {}},
      {"Frau Marie de la Cruz und Anna van Dijk kommen.", {"Marie de la Cruz", "Anna van Dijk"}},
  });
}

// The whole name: a word no list knows before a family name the lists know,
// and a family name that is a month as well, stay with their person.
TEST(DetectionNameForms, AnUnlistedGivenNameAndAMonthAsFamilyNameStayWithThePerson) {
  expect_masked({
      {"Okko Albers beginnt am Montag.", "[PERSON] beginnt am Montag."},
      {"Frau Greta Mai hat den Vertrag gelesen.", "Frau [PERSON] hat den Vertrag gelesen."},
      {"Herr Hinnerk März unterschreibt morgen.", "Herr [PERSON] unterschreibt morgen."},
      // A given name the lists hold as a family name only.
      {"Herr Behrend März kommt morgen.", "Herr [PERSON] kommt morgen."},
      // A compound of a noun, an article, a month with a date: none.
      {"Sanitärtechnik Albers beginnt am Montag.", "Sanitärtechnik Albers beginnt am Montag."},
      {"Wir sahen, dass die Okko Albers lobten.", "Wir sahen, dass die Okko Albers lobten."},
      {"Seit Anfang Mai wohnt sie hier.", "Seit Anfang Mai wohnt sie hier."},
  });
}

// After a salutation a town after a given name no list knows is the family
// name: one person, and the family name alone later is that person too.
TEST(DetectionNameForms, ATownAfterAnUnlistedGivenNameIsTheFamilyName) {
  expect_masked({
      {"Sehr geehrter Herr Elmo Wittmund,\nwir danken. Herr Wittmund zahlt bis Freitag.",
       "Sehr geehrter Herr [PERSON],\nwir danken. Herr [PERSON] zahlt bis Freitag."},
      // The town where it names the town stays a place.
      {"Sehr geehrte Frau Elske Lingen,\nunser Büro in Lingen ist offen.",
       "Sehr geehrte Frau [PERSON],\nunser Büro in [LOCATION] ist offen."},
  });
}

// A greeting line names one person from its greeting (and salutation) to its
// comma: a town, a month or a common word at the end is the family name, a
// given name the lists hold as a family name only is the given name. A group
// or an office greeted is no one.
TEST(DetectionNameForms, AGreetingLineNamesOnePersonToItsComma) {
  expect_masked({
      {"Sehr geehrter Herr Behrend Leer,\nwir danken.", "Sehr geehrter Herr [PERSON],\nwir danken."},
      {"Sehr geehrte Frau Dr. Meinke Leer,", "Sehr geehrte Frau Dr. [PERSON],"},
      {"Guten Tag Okko Lingen,\nbitte melden.", "Guten Tag [PERSON],\nbitte melden."},
      {"Moin Harm Leer!", "Moin [PERSON]!"},
      {"Dear Mr Hilko Juni,", "Dear Mr [PERSON],"},
      {"Dear Alderman Fothergill,", "Dear Alderman [PERSON],"},
      {"Liebe Anna Brakel, lieber Ove Brakel,", "Liebe [PERSON], lieber [PERSON],"},
  });
  expect_people({
      {"Dear Valued Customer,", {}},
      {"Hallo Team Nord,", {}},
      {"Liebe Kolleginnen und Kollegen,", {}},
      {"Dear Customer Service Team,", {}},
      {"Sehr geehrte Damen und Herren,", {}},
  });
}

// An office word is a cue with or without a salutation; "a. D." belongs to it.
TEST(DetectionNameForms, AnOfficeWordAloneIsACue) {
  expect_people({
      {"Anwesend: Stadtbaurätin Elske Thiesen, Wehrführer Hinnerk Ubbens (Gast)",
       {"Elske Thiesen", "Hinnerk Ubbens"}},
      {"Herr Regierungsdirektor a. D. Kettwig hat geschrieben.", {"Kettwig"}},
      {"Oberstudienrat a. D. Kettwig hat geschrieben.", {"Kettwig"}},
      {"Sgt Pemberton took notes and Cllr. Okafor seconded.", {"Pemberton", "Okafor"}},
  });
  // An office before a word that is no name.
  expect_people({
      {"Der Beigeordnete Bericht liegt vor.", {}},
      {"Die Vorsitzende Richterin Zustimmung", {}},
  });
}

// Every name of a greeting line and of a signature line.
TEST(DetectionNameForms, EveryNameOfAGreetingOrSignatureLine) {
  expect_people({
      {"Liebe Wiebke, lieber Hauke,\nbis morgen.", {"Wiebke", "Hauke"}},
      {"Viele Grüße\nTjark und Swantje", {"Tjark", "Swantje"}},
      {"Best wishes,\nOwen & Gemma", {"Owen", "Gemma"}},
      {"Mit freundlichen Grüßen\nTalea Behrends und Okko Janssen", {"Talea Behrends", "Okko Janssen"}},
  });
  expect_people({
      {"Liebe Wiebke, liebe Grüße aus Kiel.", {"Wiebke"}},
      {"Viele Grüße\nTjark und Team", {}},
  });
}

// Every "Family, Given" entry of a list after its cue, a given name no list
// knows among them.
TEST(DetectionNameForms, EveryFamilyGivenEntryOfAListAfterItsCue) {
  expect_people({
      {"Teilnehmende: Ahlers, Wiebke (Protokoll); Janssen, Okko; Behrends, Talea",
       {"Ahlers, Wiebke", "Janssen, Okko", "Behrends, Talea"}},
      {"Anwesend: Harms, Elske (Vorsitz)", {"Harms, Elske"}},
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
          // An office word alone before the name is a person cue too.
          {"Heute hat Direktor Kammer entschieden.", {"Kammer"}},
          {"Heute hat Richterin Rheine entschieden, die Sitzung war in Rheine.", {"Rheine"}},
          {"Der Beschluss der Kammer liegt vor.", {}},
          {"Kammers Antrag liegt vor, die Kammer tagt.", {"Kammer"}},
          {"Rheine's reply came in Rheine.", {"Rheine"}},
          // A name that is no place or word is found alone as before.
          {"Quastenberg hat gezahlt.", {"Quastenberg"}},
      },
      kept);
}

}  // namespace
}  // namespace veskor::backend::detection
