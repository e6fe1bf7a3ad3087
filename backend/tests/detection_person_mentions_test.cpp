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
      // A family name that ends in "s" keeps it.
      {"Herr Peters Anfang Mai", {"Peters"}},
  });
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
  // A name of both sexes, and a word no list knows, tell nothing.
  EXPECT_EQ(lists.given_name_sex("Kim"), 0);
  EXPECT_EQ(lists.given_name_sex("Quastenberg"), 0);
}

}  // namespace
}  // namespace veskor::backend::detection
