#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"
#include "support/found_people.hpp"

namespace veskor::backend::detection {
namespace {

using Case = PeopleCase;

TEST(DetectionNameOrders, FindsNamesInEveryWrittenOrder) {
  const Case cases[] = {
      // Family name first, with a comma.
      {"Authors: Allison, Timothy B.; Mattmann, Chris A.", {"Allison, Timothy B.", "Mattmann, Chris A."}},
      {"Antragsteller Schröder, Maximilian wohnt in Köln.", {"Schröder, Maximilian"}},
      // A family name that is a place too, and a given name that is a word too, with a second given name.
      {"Interview notes: Rodriguez, Maria Elena (applicant)", {"Rodriguez, Maria Elena"}},
      // Initials before the family name.
      {"T. B. Allison wrote the report.", {"T. B. Allison"}},
      {"Maximilian Schröder … Herr Schröder … M. Schröder", {"Maximilian Schröder", "Schröder", "M. Schröder"}},
      // Names a sentence introduces.
      {"My name is Tomomi Nishiyama and my friend is Bonifacy Kaczmarek.", {"Tomomi Nishiyama", "Bonifacy Kaczmarek"}},
      {"I am Tomomi Nishiyama.", {"Tomomi Nishiyama"}},
      {"Ich heiße Bonifacy Kaczmarek.", {"Bonifacy Kaczmarek"}},
      {"Mein Name ist Aylin Doğan.", {"Aylin Doğan"}},
      {"My name is Anna.", {"Anna"}},
  };
  for (const Case& c : cases) EXPECT_EQ(people(c.text), c.people) << c.text;
}

TEST(DetectionNameOrders, CommasAndIntroductionsAloneMakeNoName) {
  const std::string cases[] = {
      "However, Anna said no.",
      "Thanks, John.",
      "Hamburg, Juni 2024",
      "I am German. I am Happy to help.",
      "Yes, Mark the box.",
      "Smith, Mark the box.",
      // Cells of a row without a header, items of a list.
      "Food Factory, Oscar, 0023, Tikka, Tim, Joe, 3 Lame Road",
      "Meanwhile, Paris, London and Berlin wait.",
      "The answer is Yes. It is Monday.",
      // Words of a title-case sentence after an introduction.
      "I am Very Happy With The Result.",
      "My answer is Still Pending Review.",
  };
  for (const std::string& text : cases) EXPECT_EQ(people(text), std::vector<std::string>{}) << text;
  // A place before a comma and a whole name after it: the name alone.
  EXPECT_EQ(people("Berlin, Anna Schmidt kam."), std::vector<std::string>{"Anna Schmidt"});
}

}  // namespace
}  // namespace veskor::backend::detection
