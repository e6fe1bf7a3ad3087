#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/gazetteer/family_first_names.hpp"
#include "detection/gazetteer/name_lists.hpp"
#include "detection/pattern_stage.hpp"
#include "support/found_people.hpp"

namespace veskor::backend::detection {
namespace {

using Case = PeopleCase;

void expect_people(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(people(c.text), c.people) << c.text;
}

TEST(DetectionPersonMentions, TitlesStayOutsideAndTheFamilyNameIsFound) {
  expect_people({
      {"Sehr geehrte Frau Mag. Hofbauer,", {"Hofbauer"}},
      {"Herr Dipl.-Ing. Gruber prüft die Statik.", {"Gruber"}},
      {"Herr Ing. Gruber prüft die Statik.", {"Gruber"}},
      {"Herr DI Gruber prüft die Statik.", {"Gruber"}},
      {"Frau MMag. Huber übernimmt.", {"Huber"}},
      {"Frau Mag.a Kainz übernimmt.", {"Kainz"}},
      {"Sehr geehrter Herr Univ.-Prof. Dr. Lechner,", {"Lechner"}},
      {"Befund von Frau Dr. med. Aigner liegt vor.", {"Aigner"}},
      {"Herr Dr. Weber und Frau Prof. Dr. Anna Lindner", {"Weber", "Anna Lindner"}},
      {"Gutachten: Mag. Pfeifer, Ing. Moser", {"Pfeifer", "Moser"}},
  });
  // A title alone, or a word after it that starts a sentence, names no one.
  expect_people({
      {"Der Titel Mag. wird vor dem Namen geführt.", {}},
      {"Die Abkürzung Dipl.-Ing. steht für Diplom-Ingenieur.", {}},
      {"Am DI 12. März ist geschlossen.", {}},
  });
}

TEST(DetectionPersonMentions, ASalutationTakesNoWordThatIsNoPartOfTheName) {
  expect_people({
      {"Ich frage, ob Frau Schröder Zeit für das Projekt hat.", {"Schröder"}},
      {"Bitte geben Sie Herrn Krause Bescheid.", {"Krause"}},
      {"Herr Pötter Anfang Mai kommt zurück.", {"Pötter"}},
      {"Frau Anna Schröder leitet das Team.", {"Anna Schröder"}},
      {"Mrs. Emily Carter called.", {"Emily Carter"}},
      // The genitive "s" stays outside, so the name is the one written alone.
      {"Maria Schröder ist da. Frau Schröders Teamleiter ruft an.", {"Maria Schröder", "Schröder"}},
      {"Frau Schröders Teamleiter ruft an.", {"Schröder"}},
      // A family name that ends in "s" keeps it; the genitive of a person
      // named whole before a noun does not, though the lists know the form.
      {"Herr Peters Anfang Mai", {"Peters"}},
      {"Hedwig Sommer schrieb. Frau Sommers Antrag liegt vor.", {"Hedwig Sommer", "Sommer"}},
      {"Hedwig Sommer schrieb. Frau Sommers kommt morgen.", {"Hedwig Sommer", "Sommers"}},
  });
}

TEST(DetectionPersonMentions, TwoWordsAfterASalutationThatAreNoCommonNounAreTheWholeName) {
  expect_people({
      {"Sehr geehrter Herr Okke Ostendorp,", {"Okke Ostendorp"}},
      {"Herr Hinnerk Lüdeking hat angerufen.", {"Hinnerk Lüdeking"}},
      {"Frau Thees Kranzbühler ist verreist.", {"Thees Kranzbühler"}},
      {"Dear Mrs. Ocke Hauswaldt, thank you.", {"Ocke Hauswaldt"}},
      // A name learnt whole is found alone afterwards.
      {"Herr Okke Ostendorp kam. Ostendorp blieb.", {"Okke Ostendorp", "Ostendorp"}},
  });
  // A German or English common noun after the family name is no part of it.
  expect_people({
      {"Ob Frau Hauswaldt Zeit hat, weiß ich nicht.", {"Hauswaldt"}},
      {"Herr Ostendorp Anfang Mai kommt zurück.", {"Ostendorp"}},
      {"Frau Lüdeking Rückfragen beantwortet.", {"Lüdeking"}},
      {"Mr. Hauswaldt Thursday morning.", {"Hauswaldt"}},
  });
}

TEST(DetectionPersonMentions, OfficeNounsAfterASalutationAreKeptLikeTitles) {
  expect_people({
      {"Herr Direktor Ahrensfeld kommt.", {"Ahrensfeld"}},
      {"Sehr geehrte Frau Oberbürgermeisterin Kranzbühler,", {"Kranzbühler"}},
      {"Frau Oberärztin Dr. Eilers ist im Dienst.", {"Eilers"}},
      {"Herr Kollege Dr. Zwingenberger widerspricht.", {"Zwingenberger"}},
      {"Frau Richterin Hauswaldt verkündet.", {"Hauswaldt"}},
      // A family name that is an office noun too stays a name.
      {"Herr Richter kommt morgen.", {"Richter"}},
  });
  expect_people({
      {"Sehr geehrte Frau Kollegin,", {}},
      {"Frau Bürgermeisterin, wir danken Ihnen.", {}},
      {"Sehr geehrter Herr Vorsitzender, sehr geehrte Damen und Herren,", {}},
      {"Herr Präsident, ich bitte ums Wort.", {}},
  });
}

TEST(DetectionPersonMentions, AnAbbreviationInsideATitleIsTitle) {
  expect_people({
      {"Frau Dipl.-Kffr. Gesine Mauritz", {"Gesine Mauritz"}},
      {"Herr Dipl.-Betriebsw. Okke Ostendorp", {"Okke Ostendorp"}},
      {"Mit freundlichen Grüßen\nDipl.-Kffr. Gesine Mauritz\n", {"Gesine Mauritz"}},
      {"Viele Grüße\nDr.-Ing. Hinnerk Lüdeking\n", {"Hinnerk Lüdeking"}},
  });
}

TEST(DetectionPersonMentions, AGreetingsCommaEndsTheNameItGreets) {
  expect_people({
      {"Hi Tim, Rebecca here.", {"Tim", "Rebecca"}},
      {"Lieber Herr Pahl, Jörn und ich kommen.", {"Pahl", "Jörn"}},
      {"Dear Mr. Chen, Chen Jianguo will sign.", {"Chen", "Chen Jianguo"}},
      {"Hallo Frau Eilers, Gesa und ich kommen später.", {"Eilers", "Gesa"}},
  });
  // A list of "Family, Given" entries still reads as such.
  expect_people({{"Anwesend: Krause, Lukas; Meier, Hans-Peter", {"Krause, Lukas", "Meier, Hans-Peter"}}});
}

TEST(DetectionPersonMentions, AWordAloneIsAFamilyNameOnlyAfterACertainName) {
  expect_people({
      {"Vgl. Juris RdNr 24 zum Urteil. Siehe RdNr 25.", {}},
      {"BGH, Urteil vom 3. Mai 2018, Juris Rn 12; Juris Rn 14.", {}},
      {"Telefonat mit Sieglinde Wiechers. Wiechers bat um Rückruf.", {"Sieglinde Wiechers", "Wiechers"}},
  });
}

TEST(DetectionPersonMentions, NamesAfterAGreetingASelfIntroductionOrAChatTimeStamp) {
  expect_people({
      {"Hello, this is Bartholomew speaking.", {"Bartholomew"}},
      {"It's Ravindra here, calling about the invoice.", {"Ravindra"}},
      {"Guten Tag, hier ist Hauke.", {"Hauke"}},
      {"Hier spricht Okke, ich rufe wegen der Rechnung an.", {"Okke"}},
      {"Grüß Gott Ferdinand,\nwie geht es?", {"Ferdinand"}},
      {"Guten Morgen Tjark,\nanbei die Unterlagen.", {"Tjark"}},
      {"Good morning Imogen,\nplease find attached.", {"Imogen"}},
      {"Guten Tag, Gesa am Apparat.", {"Gesa"}},
      {"Hi Tim, Hinnerk here.", {"Tim", "Hinnerk"}},
      {"[08:41] Tjark: Moin!\n[08:42] Okke Ostendorp: Moin zurück.", {"Tjark", "Okke Ostendorp"}},
      {"09:15:02 - Hinnerk: Bin gleich da.", {"Hinnerk"}},
  });
  expect_people({
      {"Guten Morgen zusammen,\ndie Sitzung beginnt.", {}},
      {"Guten Morgen Deutschland!", {}},
      {"Please click here.", {}},
      {"Click here to unsubscribe.", {}},
      {"Hier ist Platz genug.", {}},
      {"[08:41] System: Neustart", {}},
      {"Treffen um 08:41 Uhr: Raum 4", {}},
  });
}

TEST(DetectionPersonMentions, AFamilyGivenLineIsANameWhenTheGivenNameIsKnown) {
  expect_people({
      {"Anwesend:\nOberhuber, Silke\nVosskamp, Eckhard\n", {"Oberhuber, Silke", "Vosskamp, Eckhard"}},
      {"Teilnehmer:\nKranzbühler, Sieglinde\n", {"Kranzbühler, Sieglinde"}},
  });
  // A German noun or a place before the comma is none.
  expect_people({{"Rückfragen, Silke\n", {}}, {"Hamburg, Silke\n", {}}});
}

TEST(DetectionPersonMentions, InitialsAndAWordInAListOfNames) {
  expect_people({
      {"R. Valeggi, I. Paprotny and C. McGray", {"R. Valeggi", "I. Paprotny", "C. McGray"}},
      {"Authors: R. A. Wickestrom", {"R. A. Wickestrom"}},
      {"Written by M.Foroutan and K. Ostendorp.", {"M.Foroutan", "K. Ostendorp"}},
      {"Please remind Dr Ashworth Friday about it.", {"Ashworth"}},
  });
  expect_people({
      {"Das gilt z. B. Kaffee, Tee und Kakao.", {}},
      {"Siehe Anlage A. Einleitung und Ziel.", {}},
      {"Plan B. Next, we move on.", {}},
  });
}

TEST(DetectionPersonMentions, HungarianNamesFamilyNameFirst) {
  expect_people({
      {"Szabó Katalin (Lehrerin), Kovács Gábor", {"Szabó Katalin", "Kovács Gábor"}},
      {"Herr Farkas Bence kommt.", {"Farkas Bence"}},
      {"Nagy Zsófia signed.", {"Nagy Zsófia"}},
  });
  expect_people({{"Nagy Industries reported growth.", {}}});
}

TEST(DetectionPersonMentions, EastAsianNamesFamilyNameFirst) {
  expect_people({
      {"Nguyen Van An is registered. Mr. Nguyen called.", {"Nguyen Van An", "Nguyen"}},
      {"Tran Thi Mai joined in March.", {"Tran Thi Mai"}},
      {"Please copy Zhang Xiuying on the order.", {"Zhang Xiuying"}},
      {"Park Ji-hoon signed the lease.", {"Park Ji-hoon"}},
  });
  // Western order, and words that only look like a family name first.
  expect_people({
      {"Anna Kim signed the lease.", {"Anna Kim"}},
      {"The Ho Chi Minh City office is closed.", {}},
      {"Wang Industries reported growth.", {}},
  });
  using gazetteer::reads_family_first;
  EXPECT_TRUE(reads_family_first({"Nguyen", "Van", "An"}));
  EXPECT_TRUE(reads_family_first({"Wang", "Xiuying"}));
  EXPECT_FALSE(reads_family_first({"Nguyen", "Smith"}));
  EXPECT_FALSE(reads_family_first({"Wang", "Industries"}));
  EXPECT_FALSE(reads_family_first({"Kim", "Wilde"}));
}

TEST(DetectionPersonMentions, AFamilyNameOfAPersonFoundIsFoundAloneListedOrNot) {
  expect_people({
      {"Hildegard Quastenberg called. Later Quastenberg sent the file.", {"Hildegard Quastenberg", "Quastenberg"}},
      {"Hildegard Quastenberg rief an. Danach schickte Quastenberg die Akte.",
       {"Hildegard Quastenberg", "Quastenberg"}},
      {"Hildegard Quastenberg gründete Quastenberg Consulting.", {"Hildegard Quastenberg", "Quastenberg"}},
  });
  // Without the whole name the unknown word stays a word.
  expect_people({{"Later Quastenberg sent the file.", {}}});
  // A given name right before the family name alone is the person's; a word
  // no list knows only where no sentence, article or date says otherwise.
  expect_people({
      {"Hildegard Quastenberg schrieb, und Jasper Quastenberg antwortete.",
       {"Hildegard Quastenberg", "Jasper Quastenberg"}},
      {"Hildegard Quastenberg schrieb. Heute Quastenberg, morgen Quastenberg Consulting.",
       {"Hildegard Quastenberg", "Quastenberg", "Quastenberg"}},
      {"Hildegard Quastenberg schrieb, dass die Okko Quastenberg lobten.", {"Hildegard Quastenberg"}},
      {"Hildegard Quastenberg schrieb am Mon Quastenberg 4.", {"Hildegard Quastenberg"}},
  });
}

TEST(DetectionPersonMentions, ASingleNameAfterAGreetingOrAnIntroduction) {
  expect_people({
      {"My name is Rubija.", {"Rubija"}},
      {"Hi, my name is Rubija and I need help.", {"Rubija"}},
      {"Ich heiße Rubija.", {"Rubija"}},
      {"Hallo Siobhán,\ndanke!", {"Siobhán"}},
      {"Hi Rubija!", {"Rubija"}},
  });
  expect_people({
      {"Hallo Team,\ndanke!", {}},
      {"Hallo zusammen, danke!", {}},
      {"Liebe Mitglieder,\ndas Fest fällt aus.", {}},
      {"Dear Customers, thank you.", {}},
      {"My name is Network.", {}},
      {"Ich bin Lehrer.", {}},
      {"The answer is Yes.", {}},
      {"Hallo Hamburg!", {}},
      {"We flew to San Deigo last week.", {}},
  });
}

TEST(DetectionPersonMentions, GermanListsFamilyNameFirstAndAdultsGivenNames) {
  expect_people({
      {"Teilnehmer: Schröder, Maria", {"Schröder, Maria"}},
      {"Liste: Krause, Lukas; Meier, Hans-Peter", {"Krause, Lukas", "Meier, Hans-Peter"}},
      {"Fahrerin: Anke Brüggemann", {"Anke Brüggemann"}},
      {"Silke Hansen, Frauke Petersen, Birte Jensen und Bärbel Voss kamen.",
       {"Silke Hansen", "Frauke Petersen", "Birte Jensen", "Bärbel Voss"}},
  });
  const auto& lists = gazetteer::name_lists();
  for (const char* name : {"Silke", "Frauke", "Birte", "Bärbel", "Anke", "Maria"}) {
    EXPECT_NE(lists.given(name), gazetteer::Mark::none) << name;
    EXPECT_EQ(lists.given_name_sex(name), 'f') << name;
  }
  for (const char* name : {"Klaus", "Jürgen", "Thomas"}) EXPECT_EQ(lists.given_name_sex(name), 'm') << name;
  // Family names in their own spelling, where the list holds the census's.
  EXPECT_NE(lists.family("Brandstätter"), gazetteer::Mark::none);
  EXPECT_EQ(lists.family("Kläger"), gazetteer::Mark::none);
  EXPECT_EQ(people("Martin Brandstätter kam."), std::vector<std::string>{"Martin Brandstätter"});
  // Nouns, and the nouns of an office among them.
  for (const char* noun : {"Direktor", "Kollegin", "Bürgermeisterin", "Vorsitzender", "Richterin"}) {
    EXPECT_TRUE(lists.role_noun(noun)) << noun;
  }
  for (const char* word : {"Zeit", "Rückfragen", "Richter", "Schneider"}) {
    EXPECT_TRUE(lists.german_noun(word)) << word;
    EXPECT_FALSE(lists.role_noun(word)) << word;
  }
  // A name of both sexes, and a word no list knows, tell nothing.
  EXPECT_EQ(lists.given_name_sex("Kim"), 0);
  EXPECT_EQ(lists.given_name_sex("Quastenberg"), 0);
}

// Many family names are the names of towns: after a given name the town's
// name is the family name, not a place beside a name left in clear. A place
// of two words that starts like a given name stays the place.
TEST(DetectionPersonMentions, ATownsNameAfterAGivenNameIsTheFamilyName) {
  expect_people({
      {"Rückfragen bitte an Falk Schönebeck.", {"Falk Schönebeck"}},
      {"Herr Falk Schönebeck kommt am Montag.", {"Falk Schönebeck"}},
      {"Flug nach Addis Ababa gebucht.", {}},
      {"Wir wohnen seit 2019 in Adams Morgan.", {}},
      {"Die Akte ging nach Schönebeck.", {}},
  });
}

// The people of the project's other documents: their whole names and their
// family names alone are found here too; a word of the language kept by
// mistake teaches nothing.
TEST(DetectionPersonMentions, PeopleKeptInTheProjectsOtherDocuments) {
  struct KeptCase {
    std::vector<KeptPerson> kept;
    std::string text;
    std::vector<std::string> people;
  };
  const auto kept = [](std::string name, double confidence = 1.0) { return KeptPerson{std::move(name), confidence}; };
  const std::vector<KeptCase> cases = {
      {{kept("Annegret Quedenfeld")}, "Quedenfeld bat um Rückruf.", {"Quedenfeld"}},
      {{kept("Frau Quedenfeld")}, "Rückruf an Quedenfeld erbeten.", {"Quedenfeld"}},
      {{kept("Quedenfeld")}, "Quedenfeld bat um Rückruf; Quedenfelds Akte fehlt.", {"Quedenfeld", "Quedenfeld"}},
      {{kept("Brunhilde Osterkamp")}, "Es schreibt Brunhilde Osterkamp aus Kiel.", {"Brunhilde Osterkamp"}},
      {{kept("Brunhilde Osterkamp")}, "Brunhilde\nOsterkamp, Abteilung 3", {"Brunhilde\nOsterkamp"}},
      {{kept("Chen Jianguo")}, "Chen will sign on Friday.", {"Chen"}},
      // A name still pending there counts as sure as it was found.
      {{kept("Hildegard Quastenberg", 0.8)}, "Quastenberg rief an.", {"Quastenberg"}},
      {{kept("Quastenberg", 0.75)}, "Quastenberg rief an.", {}},
      // Look-alikes: a common noun, an abbreviation, a street named after the
      // person, a word that only starts like the name.
      {{kept("Rückfragen")}, "Rückfragen bitte an die Zentrale.", {}},
      {{kept("Falk Zentrale")}, "Rückfragen bitte an die Zentrale.", {}},
      {{kept("RdNr")}, "Siehe RdNr 24.", {}},
      {{kept("Annegret Quedenfeld")}, "Die Quedenfeld-Straße ist gesperrt; Quedenfelder Wald.", {}},
      {{}, "Quedenfeld bat um Rückruf.", {}},
  };
  for (const KeptCase& c : cases) EXPECT_EQ(people(c.text, c.kept), c.people) << c.text;
}

}  // namespace
}  // namespace veskor::backend::detection
