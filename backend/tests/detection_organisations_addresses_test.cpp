// Organisations named by their kind word, abbreviation or a legal form
// without a period, addresses in their German and English forms, and places
// beside the common nouns they share a spelling with: one table of hits and
// one of look-alikes per rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"

namespace veskor::backend::detection {
namespace {

// One sentence and the exact text a rule is expected to report in it; has() compares that text for
// equality, so each case fixes both where the finding starts and where it stops.
struct Case {
  std::string sentence;
  std::string surface;  // the finding expected; empty: no finding of the type
};

// True when at least one detection carries both the type and exactly this text. A finding of the
// right type over a longer or shorter stretch does not count, so the tables below pin down each
// span's boundaries.
bool has(const std::vector<Detection>& found, const std::string& type, const std::string& text) {
  return std::any_of(found.begin(), found.end(),
                     [&](const Detection& d) { return d.pii_type == type && d.text == text; });
}

// Collects the text of every finding of the type, each in single quotes and followed by a space,
// in the order run_pattern_stage returned them. For example, findings "OLG München" and "BGH" give
// "'OLG München' 'BGH' ". The result is empty exactly when no finding has the type; expect_none
// compares against that, and otherwise the list serves as the failure message.
std::string findings_of_type(const std::vector<Detection>& found, const std::string& type) {
  std::string list;
  for (const Detection& d : found)
    if (d.pii_type == type) list += "'" + d.text + "' ";
  return list;
}

// Checks every case on its own run of the stage, using EXPECT rather than ASSERT so one failing
// sentence does not hide the rest. A case passes when the expected text is among the findings of
// the type, whatever else is found beside it, including further findings of the same type.
void expect_found(const std::string& type, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    // On failure, prints the sentence and every finding of the type, which shows whether the rule
    // missed the text or cut it at other boundaries.
    EXPECT_TRUE(has(found, type, c.surface)) << c.sentence << "\n  found: " << findings_of_type(found, type);
  }
}

// The opposite check: a sentence must yield no finding of this type at all, while findings of
// other types are allowed. Comparing the collected list with the empty string makes gtest print
// the unwanted spans.
void expect_none(const std::string& type, const std::vector<std::string>& sentences) {
  for (const std::string& sentence : sentences) {
    const auto found = run_pattern_stage(sentence);
    EXPECT_EQ(findings_of_type(found, type), "") << sentence;
  }
}

// The kind word (Gericht, Amt, Ministerium, Department, Council, Court, University, Hospital)
// carries the finding. The expected span runs from the first word of the name to the end of its
// seat or complement, so multi-word seats, "für", "der" or "of" complements, hyphenated districts,
// the Roman numeral in "Stuttgart II" and a genitive "-s" belong to it. Articles before and verbs
// after do not, nor the sentence-initial "In" before "Leeds City Council".
TEST(DetectionOrganisations, CourtsAndAuthoritiesByTheirKindWord) {
  expect_found("ORGANIZATION",
               {
                   {"Das Amtsgericht Köln hat entschieden.", "Amtsgericht Köln"},
                   {"vor dem Landgericht Frankfurt am Main verhandelt", "Landgericht Frankfurt am Main"},
                   {"Beschluss des Oberlandesgerichts München vom", "Oberlandesgerichts München"},
                   {"das Verwaltungsgericht Stuttgart hob auf", "Verwaltungsgericht Stuttgart"},
                   {"Das Sozialgericht Dortmund wies ab", "Sozialgericht Dortmund"},
                   {"beim Arbeitsgericht Hamburg eingereicht", "Arbeitsgericht Hamburg"},
                   {"Das Landessozialgericht Nordrhein-Westfalen hat", "Landessozialgericht Nordrhein-Westfalen"},
                   {"Das Oberverwaltungsgericht für das Land Nordrhein-Westfalen hat",
                    "Oberverwaltungsgericht für das Land Nordrhein-Westfalen"},
                   {"Der Bundesgerichtshof hat entschieden", "Bundesgerichtshof"},
                   {"Rechtsprechung des Bundesverwaltungsgerichts folgend", "Bundesverwaltungsgerichts"},
                   {"Die Bundesagentur für Arbeit zahlt", "Bundesagentur für Arbeit"},
                   {"an das Bundesministerium der Finanzen gesandt", "Bundesministerium der Finanzen"},
                   {"das Ministerium für Arbeit und Soziales teilt mit", "Ministerium für Arbeit und Soziales"},
                   {"Bescheid vom Finanzamt Köln-Altstadt erhalten", "Finanzamt Köln-Altstadt"},
                   {"Das Finanzamt Stuttgart II setzte fest", "Finanzamt Stuttgart II"},
                   {"An das Jobcenter Berlin Mitte wenden", "Jobcenter Berlin Mitte"},
                   {"Das Landratsamt Tübingen teilt mit", "Landratsamt Tübingen"},
                   {"bei der Stadtverwaltung Mainz eingegangen", "Stadtverwaltung Mainz"},
                   {"Das Polizeipräsidium München ermittelt", "Polizeipräsidium München"},
                   {"The Department for Work and Pensions has written", "Department for Work and Pensions"},
                   {"forwarded to the Department of Education.", "Department of Education"},
                   {"The Ministry of Justice has received it", "Ministry of Justice"},
                   {"Please contact Leeds City Council today", "Leeds City Council"},
                   {"a claim before the Central London County Court.", "Central London County Court"},
                   {"The High Court of Justice has listed the appeal", "High Court of Justice"},
                   {"a lecturer at the University of Edinburgh from May", "University of Edinburgh"},
                   {"admitted to St Thomas' Hospital, London", "St Thomas' Hospital"},
                   {"Visit St Thomas' Hospital today", "St Thomas' Hospital"},
                   {"In Leeds City Council offices", "Leeds City Council"},
                   {"Contact Stanford University for details", "Stanford University"},
               });
}

// Abbreviations count only as whole words. "OLG", "LG" and "AG" are expected together with their
// seat, up to the Roman numeral in "LG München I", while "BGH", "BFH" or "EuGH" stand alone. The
// span never takes in the comma or the citation that follows.
TEST(DetectionOrganisations, CourtAbbreviationsAsWholeWordsAndWithTheirSeat) {
  expect_found("ORGANIZATION", {
                                   {"(vgl. BGH, Urteil vom 22. Januar 2019)", "BGH"},
                                   {"so auch BVerwG, Urteil vom", "BVerwG"},
                                   {"Der BFH hat zurückverwiesen", "BFH"},
                                   {"Das BAG hat entschieden", "BAG"},
                                   {"nach der Rechtsprechung des EuGH kein Erfolg", "EuGH"},
                                   {"Beschluss des OLG München vom", "OLG München"},
                                   {"Das LG München I hatte erklärt", "LG München I"},
                                   {"Das AG Freiburg hat zurückgewiesen", "AG Freiburg"},
                                   {"vgl. AG Freiburg, Beschluss vom", "AG Freiburg"},
                               });
  // A whole word only; "AG" and "LG" need a seat and never follow a name.
  expect_none("ORGANIZATION", {"Die BGHZ-Sammlung und der ABGH-Bericht", "Der Ag-Gehalt im Wasser steigt",
                               "die AG der Aktionäre tagt", "LG und AG sind Abkürzungen",
                               "Das Landgericht hat die Klage abgewiesen", "Im Amtsgericht war es kalt"});
  // After a judge's title the court is followed by the judge's name, not its seat.
  for (const std::string sentence : {"durch die Richterin am Oberlandesgericht Schulze-Berndt und",
                                     "und den Richter am Landgericht Hoffmann für Recht erkannt"}) {
    // One run is checked for two types: the court word must give no ORGANIZATION while the same
    // sentence gives some PERSON. That way the rule cannot pass by finding nothing at all; which
    // text the PERSON covers is left open.
    const auto found = run_pattern_stage(sentence);
    EXPECT_EQ(findings_of_type(found, "ORGANIZATION"), "") << sentence;
    EXPECT_NE(findings_of_type(found, "PERSON"), "") << sentence;
  }
  // Here "AG" follows a company name, where it is the legal form, so "AG München" must not be read
  // as a local court with its seat. Only that exact span is ruled out, and a finding for the
  // company itself is allowed.
  const auto company = run_pattern_stage("Vertrag mit der Siemens AG München bis Mai");
  EXPECT_FALSE(has(company, "ORGANIZATION", "AG München")) << findings_of_type(company, "ORGANIZATION");
}

// Legal forms written without a closing period (Inc, Ltd, plc, LLC, LLP, KGaA, eG, gGmbH, SE) end
// the span. It starts at the first capitalised word of the name and leaves the lowercase article
// out. "GmbH & Co KG" is expected whole both with and without the period after "Co", so neither
// "GmbH" nor "Co" may end the name early.
TEST(DetectionOrganisations, LegalFormsWrittenWithoutAPeriod) {
  expect_found("ORGANIZATION", {
                                   {"Invoice from Blue Ridge Analytics Inc to you", "Blue Ridge Analytics Inc"},
                                   {"signed by Harbour View Consulting Ltd today", "Harbour View Consulting Ltd"},
                                   {"die Hanse Logistik GmbH & Co KG mit Sitz", "Hanse Logistik GmbH & Co KG"},
                                   {"die Hanse Logistik GmbH & Co. KG mit Sitz", "Hanse Logistik GmbH & Co. KG"},
                                   {"the appeal of Northwind Trading plc is listed", "Northwind Trading plc"},
                                   {"employed by Greenfield Health LLC since", "Greenfield Health LLC"},
                                   {"counsel at Johnson & Partners LLP said", "Johnson & Partners LLP"},
                                   {"die Nordlicht Energie KGaA hat", "Nordlicht Energie KGaA"},
                                   {"die Volksbank Mittelhessen eG zahlt", "Volksbank Mittelhessen eG"},
                                   {"bei der Mainufer Pflegedienst gGmbH beschäftigt", "Mainufer Pflegedienst gGmbH"},
                                   {"die Allianz SE teilte mit", "Allianz SE"},
                               });
}

// Names found by a kind word inside a compound ("-sparkasse", "Krankenkasse", "Stadtwerke",
// "-kammer") or by an ending such as Bank, Group, Foundation or Partners. The span keeps the
// region or seat after the kind word, and a declined form like "Deutschen Rentenversicherung" is
// expected as written. In the insurer row the name after the comma is the finding, not the common
// noun before it.
TEST(DetectionOrganisations, BanksInsurersAndUtilitiesByTheirKindOrNameEnding) {
  expect_found("ORGANIZATION",
               {
                   {"die Kreissparkasse Ludwigsburg zahlt aus", "Kreissparkasse Ludwigsburg"},
                   {"über die Volksbank Mittelhessen überwiesen", "Volksbank Mittelhessen"},
                   {"Ihre Krankenkasse, die AOK Nordost, hat", "AOK Nordost"},
                   {"die Techniker Krankenkasse hat zugestimmt", "Techniker Krankenkasse"},
                   {"Die Stadtwerke München und andere", "Stadtwerke München"},
                   {"die IHK Frankfurt am Main bestätigt", "IHK Frankfurt am Main"},
                   {"die Industrie- und Handelskammer zu Köln prüft", "Industrie- und Handelskammer zu Köln"},
                   {"Kontakt bei der Deutschen Rentenversicherung Westfalen.", "Deutschen Rentenversicherung Westfalen"},
                   {"Head of Client Services, Harbourside Insurance Group", "Harbourside Insurance Group"},
                   {"a loan from Barclays Bank and others", "Barclays Bank"},
                   {"funded by the Greenfield Foundation since 2010", "Greenfield Foundation"},
                   {"advised by Northwind Partners in May", "Northwind Partners"},
               });
  // The same endings after common words only name no one.
  expect_none("ORGANIZATION", {"The Working Group met on Monday", "a grant from the Research Foundation",
                               "donations to a Food Bank nearby", "Dear Partners, thank you", "Our Peer Group agreed",
                               "Ihre Bank und Ihre Krankenkasse", "Private Insurance is optional"});
  // Titles of documents and notes made of common nouns.
  expect_none("ORGANIZATION", {"Meldung Krankenkasse", "Betreff: Kündigung Krankenkasse\nSehr geehrte Damen",
                               "Antrag Krankenkasse (Entwurf)", "Unterlagen Bank, Stand Mai",
                               "Bescheinigung Krankenkasse liegt bei", "Mitgliedschaft Krankenkasse beendet"});
  // Counterpart to the document titles above: after an article, "Krankenkasse" with a capitalised
  // name word before it is a name. So "Meldung an die ... Krankenkasse" finds the insurer where
  // "Meldung Krankenkasse" found nothing, and a declined adjective before the kind word stays in
  // the span.
  expect_found("ORGANIZATION", {{"Meldung an die Techniker Krankenkasse", "Techniker Krankenkasse"},
                                {"Antrag bei der Hanseatische Krankenkasse gestellt", "Hanseatische Krankenkasse"}});
}

// Firms named by joining names with "&" or "and", optionally with a comma list before the last
// join, ending in a name or in a word such as Partner, Kollegen or Sons. The span leaves out
// "Kanzlei" before it but keeps an academic title, apostrophes and hyphens inside names. Where two
// firms are listed with a comma between them, the second is checked as its own finding, so the
// comma list must not fuse them.
TEST(DetectionOrganisations, FirmsNamedAfterTheirPartners) {
  expect_found("ORGANIZATION", {
                                   {"Die Kanzlei Müller & Partner vertritt uns.", "Müller & Partner"},
                                   {"Rechtsanwälte Schmidt & Kollegen, Bonn", "Schmidt & Kollegen"},
                                   {"Die Kanzlei Müller, Schmidt & Partner vertritt uns.", "Müller, Schmidt & Partner"},
                                   {"She works at Hill, Smith and Jones since 2019.", "Hill, Smith and Jones"},
                                   {"Employer: Martinez, Thompson and Hall", "Martinez, Thompson and Hall"},
                                   {"He works for Garcia and Sons.", "Garcia and Sons"},
                                   {"We retained Baker & McKenzie last year.", "Baker & McKenzie"},
                                   {"Procter & Gamble reported growth.", "Procter & Gamble"},
                                   {"He works for O'Brien and Sons.", "O'Brien and Sons"},
                                   {"Die Kanzlei Müller-Schmidt & Partner berät.", "Müller-Schmidt & Partner"},
                                   {"Die Kanzlei Dr. Weber & Partner berät.", "Dr. Weber & Partner"},
                                   {"Die Kanzleien Müller & Partner, Schmidt & Kollegen und andere.", "Schmidt & Kollegen"},
                                   // Family names that begin like a salutation.
                                   {"Die Kanzlei Mraz & Partner berät.", "Mraz & Partner"},
                                   {"Die Kanzlei Mrozek & Kollegen berät.", "Mrozek & Kollegen"},
                               });
  // Two people, people after a salutation or title, lists of people and places, colleagues, authors with a
  // year, words that are names too.
  expect_none("ORGANIZATION", {"Smith and Jones agreed to the terms.", "Liebe Grüße, Anna & Peter",
                               "Die Herren Müller, Schmidt und Meier waren anwesend.",
                               "Die Herren Müller, Schmidt, Weber und Meier waren anwesend.",
                               "Sehr geehrte Herren Müller, Schmidt & Meier,", "Dear Mr. Smith & Partner,",
                               "Dear Mrs Baker & Partners,",
                               "Die Studie von Prof. Müller & Schmidt zeigt das.", "Anwesend: Meier, Schulz und Weber",
                               "We have offices in Paris, London and Berlin.", "Berlin & Hamburg",
                               "Wie Weber und Kollegen zeigten, gilt das.",
                               "As shown by Smith, Jones and Brown (2019), the effect holds.",
                               "Brown, Green and Blue are colours.", "Das Foto ist in Black & White gehalten.",
                               "Salt & Pepper", "Research & Development"});
}

// Streets named by a preposition, with or without an article (Am, Im, An der, Auf dem), plus a
// capitalised name and a house number. The number may carry a letter ("45c") or be a range
// ("2-4"). The span stops at the house number, so a comma, a middle dot, a line break, a
// sentence-final period and the postcode line stay outside.
TEST(DetectionAddresses, StreetsWithoutAStreetTypeWord) {
  expect_found("ADDRESS", {
                              {"wohnhaft Am Gierlichshof 45c\n53229 Bonn", "Am Gierlichshof 45c"},
                              {"Muster GmbH · Am Gierlichshof 45c · 53229 Bonn", "Am Gierlichshof 45c"},
                              {"Herrn Stefan Wagner\nIm Burgfeld 35\n50997 Köln", "Im Burgfeld 35"},
                              {"Ich wohne An der Alster 12, 20099 Hamburg.", "An der Alster 12"},
                              {"Anschrift: Auf dem Berg 3, 72070 Tübingen", "Auf dem Berg 3"},
                              {"Grundstück Am Mühlbach 7 in Freiburg", "Am Mühlbach 7"},
                              {"Wir sind umgezogen: Am Weidenbach 2-4.", "Am Weidenbach 2-4"},
                          });
  // The same shape of preposition, capitalised word and number, but the word is a weekday, a
  // period of time, a document part, "Ende", "Raum" or an article. None of these may be read as a
  // street.
  expect_none("ADDRESS", {"Am Montag 12 Uhr endet die Frist", "Im Jahr 2020 stieg die Zahl",
                          "An die 3 Beteiligten geht eine Kopie", "Im Kapitel 4, Absatz 2 steht es",
                          "Am Ende 3 Punkte", "Im Raum 204, zweiter Stock"});
}

// A road of the road network by its class, a path by its use, a common noun
// that ends like a street and an English word in "-ing" count a road, a
// place or a part, no postal address; a postcode after them, or a name before
// the class word, makes them a street's address.
TEST(DetectionAddresses, RoadsPathsAndNumberedPartsAreNoAddresses) {
  // Each road here has a number but no postcode and no name before the class word, and none may
  // become an address, even with a comma right after the number. "Platz" and "-weg" also appear as
  // a rank, a workplace or a solution path, and "-ing" words as module titles.
  expect_none("ADDRESS", {"Auf der Bundesstraße 27 kam es zu einem Unfall.",
                          "Die Landstraße 12 ist bis Freitag gesperrt, die Kreisstraße 8 auch.",
                          "Auf der Bundesstraße 27, kurz vor der Ausfahrt, staute es sich.",
                          "Der Wanderweg 12 führt zum See, der Radweg 3 am Ufer entlang.",
                          "Microengineering 2", "Module: Monitoring 3, Catering 4",
                          "Sie belegte Platz 3 im Wettbewerb.", "Der Arbeitsplatz 4 ist frei, Lösungsweg 2 ist falsch.",
                          "Ihr Stellplatz 12 liegt in der Tiefgarage."});
  // The positive side of the rule: a postcode after the number ("Landstraße 12, 61348") or a place
  // adjective before the class word ("Frankfurter") turns the same roads into street addresses.
  // Compounds ending in "-ring", "-platz" or "-weg" are kept whole with their number,
  // "Schillerring 2" even with only "in Mainz" after it.
  expect_found("ADDRESS", {
                              {"Absender Frankfurter Landstraße 2, Bad Homburg", "Frankfurter Landstraße 2"},
                              {"Landstraße 12, 61348 Bad Homburg", "Landstraße 12"},
                              {"Bundesstraße 45\n20146 Hamburg", "Bundesstraße 45"},
                              {"Wir wohnen am Schillerring 2 in Mainz.", "Schillerring 2"},
                              {"Kaiserring 10, 68161 Mannheim", "Kaiserring 10"},
                              {"Rathausplatz 1, 86150 Augsburg", "Rathausplatz 1"},
                              {"Musterweg 5, 61348 Bad Homburg vor der Höhe", "Musterweg 5"},
                          });
}

// After a five-digit postcode the place may run over several words: "am", "im", "an der" and "vor
// der" joins and a river in parentheses all belong to it. A comma ends the place, so ",
// Deutschland" is cut off. The first sentence appears twice so that the street and the postcode
// with its place are each required as separate findings, not one span over both.
TEST(DetectionAddresses, PlacesOfSeveralWordsAfterThePostcode) {
  expect_found("ADDRESS", {
                              {"Musterweg 5, 61348 Bad Homburg vor der Höhe", "61348 Bad Homburg vor der Höhe"},
                              {"Musterweg 5, 61348 Bad Homburg vor der Höhe", "Musterweg 5"},
                              {"Zeil 1, 60311 Frankfurt am Main, Deutschland", "60311 Frankfurt am Main"},
                              {"79098 Freiburg im Breisgau", "79098 Freiburg im Breisgau"},
                              {"06108 Halle (Saale)", "06108 Halle (Saale)"},
                              {"45468 Mülheim an der Ruhr", "45468 Mülheim an der Ruhr"},
                              {"die Wohnung Berliner Straße 7 ist gekündigt", "Berliner Straße 7"},
                              {"Sie wohnt in der Konrad-Adenauer-Straße 3.", "Konrad-Adenauer-Straße 3"},
                              {"Bitte an die Zweigstelle Musterweg 5 senden", "Musterweg 5"},
                              {"Absender Frankfurter Landstraße 2, Bad Homburg", "Frankfurter Landstraße 2"},
                              {"Treffpunkt Alte Gasse 4 in Mainz", "Alte Gasse 4"},
                          });
}

// English forms put the number before the street, with a type such as Street, Avenue, Road, Court
// or the short "St". A secondary unit (Apt, Suite, Flat) after a comma or space joins the same
// span, "Flat 3" even before the number. A leading zero ("0487") and "Apt." with its period stay
// inside. A postcode forms a second finding together with its town ("London NW1 6XE", "Washington,
// DC 20500").
TEST(DetectionAddresses, EnglishAddressForms) {
  expect_found("ADDRESS", {
                              {"He lived at 221B Baker Street, London NW1 6XE.", "221B Baker Street"},
                              {"He lived at 221B Baker Street, London NW1 6XE.", "London NW1 6XE"},
                              {"1600 Pennsylvania Avenue NW, Washington, DC 20500", "1600 Pennsylvania Avenue NW"},
                              {"1600 Pennsylvania Avenue NW, Washington, DC 20500", "Washington, DC 20500"},
                              {"My client lives at 10 Downing St, London SW1A 2AA.", "10 Downing St"},
                              {"My client lives at 10 Downing St, London SW1A 2AA.", "London SW1A 2AA"},
                              {"Bill to: 88 Elm Street, Apt 4B, Boston, MA 02110", "88 Elm Street, Apt 4B"},
                              {"Our office: 350 Fifth Avenue, Suite 300, New York", "350 Fifth Avenue, Suite 300"},
                              {"Contract sent to Flat 3, 42 Marchmont Road, Edinburgh", "Flat 3, 42 Marchmont Road"},
                              {"Address: 0487 Hopkins Ports Suite 167, New Lisa", "0487 Hopkins Ports Suite 167"},
                              {"lives at 8475 Melissa Crossroad Apt. 212, Lake", "8475 Melissa Crossroad Apt. 212"},
                              {"at 6019 Davis Mission, East Jessica, TX 78253", "6019 Davis Mission"},
                              {"seen at 112 Green Junction, Suite 300, Anytown", "112 Green Junction, Suite 300"},
                              {"Send it to 45 Oak Court by Friday", "45 Oak Court"},
                              // The house number after the street's name.
                              {"Prince Albert Road 12", "Prince Albert Road 12"},
                              {"Bitte an Lord Nelson Avenue 7b, Portsmouth senden.", "Lord Nelson Avenue 7b"},
                              {"She moved to King's Road 5-7 last year.", "King's Road 5-7"},
                              {"Our office: Sir Winston Churchill Road 4, Leeds", "Sir Winston Churchill Road 4"},
                              // A German street named after a person, written apart.
                              {"Wir wohnen in der Konrad Adenauer Straße 7.", "Konrad Adenauer Straße 7"},
                              {"Treffpunkt Friedrich Ebert Platz 3", "Friedrich Ebert Platz 3"},
                          });
  // Number-then-capitals shapes that are no address: counts, product versions, a chapter title,
  // years before a name, a distance after "Station Road", a year after "Abbey Road" and clock
  // times after a street name. A street name with no number at all is nothing either.
  expect_none("ADDRESS", {"We sold 300 Units last year", "Windows 11, Office 365 und das iPhone 15 Pro",
                          "The train leaves at 10:15 from Platform 3", "Chapter 12 Street Fighting Men",
                          "Since 1998 Lake View has grown", "In 2019 Oak Court Estates opened",
                          "Turn into Station Road 2 miles further on.", "Abbey Road 1969 was their last record.",
                          "We live on Prince Albert Road.", "Contact Baker Street 3:30 pm",
                          "Trading stops at Market Close 4 pm."});
  // A person's or a place's name before a street type names the street.
  expect_none("LOCATION", {"We live on Prince Albert Road.", "London Road is closed.", "Queen Elizabeth Avenue"});
  // A title such as "Sir" before the names in a street's name is part of that name, so no PERSON
  // may come from it, with or without a house number after it.
  expect_none("PERSON", {"Sir Walter Raleigh Drive 3", "Sir Winston Churchill Road is closed."});
}

// A capitalised common noun is no place by its capital letter alone, even
// where a town of that name exists ("Mitte", "Ende", "Sinn"): a month, a year,
// a genitive or a joined noun after it shows the noun. A place joined to it,
// or a preposition of place before a place that is no common noun, keeps it.
TEST(DetectionPlaces, CommonNounsAreNoPlacesWithoutMoreEvidence) {
  // Several sentences put the noun after a preposition that also stands before places ("bis",
  // "Nach", "Aus", "Zur"), so a preposition alone must not decide. The words after the noun rule
  // the place out: a month, a year, a genitive, "nächster Woche", or "und" and "von" with further
  // nouns.
  expect_none("LOCATION", {"Die Unterlagen reichen wir bis Mitte März nach.",
                           "Nach Ende der Probezeit gilt die längere Frist.",
                           "Aus Sinn und Zweck der Regelung folgt das Gegenteil.",
                           "Bis Ende 2025 läuft der Vertrag.",
                           "Zur Mitte des Jahres prüfen wir erneut.",
                           "Anfang Mai, spätestens Ende Juni, melden wir uns.",
                           "Der Sinn dieser Regel ist klar.",
                           "Nach Ende und Abschluss der Arbeiten zahlen wir.",
                           "Wir erwarten die Antwort bis Mitte nächster Woche.",
                           "Nach Ende von Umbau und Abnahme ziehen wir ein."});
  // "Essen" shares its spelling with a common noun, yet it stays a place after "in" or "nach" and
  // when "und" joins it to another town. "Berlin" stays a place even when "und" joins it to the
  // common noun "Umgebung". Only the town is expected, never the preposition before it.
  expect_found("LOCATION", {
                               {"Die Messe in Essen beginnt.", "Essen"},
                               {"Die Lieferung kam aus Essen und Bochum.", "Essen"},
                               {"Wir ziehen nach Leipzig um.", "Leipzig"},
                               {"Er zog von Hamburg nach Zürich.", "Zürich"},
                               {"Wir fahren morgen nach Essen zurück.", "Essen"},
                               {"Born in Lagos, Nigeria, she studied in Edinburgh.", "Edinburgh"},
                               {"Treffen in Berlin und Umgebung", "Berlin"},
                           });
}

}  // namespace
}  // namespace veskor::backend::detection
