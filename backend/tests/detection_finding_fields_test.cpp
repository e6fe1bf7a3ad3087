// The compact fields of a finding: shared type and source names, and the
// optional texts most findings leave unset. They must read, compare and copy
// like the strings and optionals they stand for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "detection/detection.hpp"

namespace veskor::backend::detection {
namespace {

// Equal texts, even one built at run time, must give the very same string object, and a SharedName
// must compare with literals, std::string and string_view on either side and convert to
// std::string.
TEST(DetectionFindingFields, EqualNamesShareOneCopyAndCompareAsText) {
  const std::string built = std::string("PER") + "SON";
  const SharedName a("PERSON");
  const SharedName b(built);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, SharedName("PERSONS"));
  EXPECT_TRUE(a == "PERSON" && "PERSON" == a && a == built && built == a && a == std::string_view("PERSON"));
  EXPECT_FALSE(a == "PERS" || a == "PERSONX" || a == std::string());
  EXPECT_TRUE(SharedName().empty());
  EXPECT_EQ(SharedName(), "");
  std::string copied = a;
  std::vector<std::string> listed{a};
  EXPECT_EQ(copied, "PERSON");
  EXPECT_EQ(listed.front(), "PERSON");
}

TEST(DetectionFindingFields, NamesMadeOnManyThreadsAtOnceAreOneCopyEach) {
  std::vector<const std::string*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] {
      // Each thread's last pass has i 999, and 999 % 50 is 49, so every slot ends on THREAD_49;
      // one shared address proves concurrent creation made no second copy.
      for (int i = 0; i < 1000; ++i) seen[t] = &SharedName("THREAD_" + std::to_string(i % 50)).str();
    });
  }
  for (auto& thread : threads) thread.join();
  for (const std::string* name : seen) EXPECT_EQ(name, seen.front());
  EXPECT_EQ(*seen.front(), "THREAD_49");
}

// Each row is built from a different source, empty or set, and must read back, test for emptiness
// and compare exactly like the optional string.
TEST(DetectionFindingFields, OptionalTextReadsLikeAnOptionalString) {
  const struct {
    OptionalText text;
    std::optional<std::string> expected;
  } cases[] = {
      {OptionalText(), std::nullopt},
      {std::nullopt, std::nullopt},
      {"r1", "r1"},
      {std::string(), std::string()},
      {std::optional<std::string>(R"({"custom_label":"MANDANT"})"), R"({"custom_label":"MANDANT"})"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> back = c.text;
    EXPECT_EQ(back, c.expected);
    EXPECT_EQ(c.text.has_value(), c.expected.has_value());
    EXPECT_EQ(c.text == std::nullopt, !c.expected);
    EXPECT_EQ(c.text.value_or("none"), c.expected.value_or("none"));
    if (c.expected) {
      EXPECT_TRUE(c.text == *c.expected && *c.expected == c.text);
    }
    EXPECT_EQ(c.text, OptionalText(c.expected));
  }
  // An unset text and a set empty text must differ.
  EXPECT_NE(OptionalText(), OptionalText(""));
  EXPECT_FALSE(OptionalText() == "");
}

// Changing or resetting the copy's texts must leave the original's untouched.
TEST(DetectionFindingFields, ACopiedFindingOwnsItsOptionalTexts) {
  Detection original;
  original.pii_type = "OTHER";
  original.source = std::string(kRuleSource);
  original.rule_id = "r1";
  original.metadata_json = std::optional<std::string>(R"({"custom_label":"MANDANT"})");
  Detection copy = original;
  *copy.rule_id = "r2";
  copy.metadata_json.reset();
  EXPECT_EQ(original.rule_id, "r1");
  EXPECT_EQ(original.metadata_json, R"({"custom_label":"MANDANT"})");
  EXPECT_EQ(copy.rule_id, "r2");
  EXPECT_FALSE(copy.metadata_json);
  EXPECT_EQ(copy.pii_type, "OTHER");
  EXPECT_EQ(copy.source, "rule");
  copy = original;
  EXPECT_EQ(copy.metadata_json, original.metadata_json);
  // After assignment the texts are equal but held at different addresses, so the copy does not
  // share them.
  EXPECT_NE(&*copy.metadata_json, &*original.metadata_json);
}

}  // namespace
}  // namespace veskor::backend::detection
