/*
 * Checks resolve_overlaps on hand-built candidates: of spans sharing characters one survives,
 * chosen by length, then confidence, then input order, while spans that only touch, like [0,10)
 * and [10,20), both stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/overlap.hpp"

namespace veskor::backend::detection {
namespace {

Candidate at(std::size_t begin, std::size_t end, std::string_view type, double confidence) {
  return {{begin, end}, type, confidence};
}

// In the three-span row, B [3,9) is longest and overlaps both A and C, so only B remains. The
// empty span [3,3) is dropped, leaving A alone.
TEST(DetectionOverlap, LongerThenMoreConfidentThenEarlierWins) {
  const struct {
    std::vector<Candidate> input;
    std::vector<std::string> kept;  // types, by start
  } cases[] = {
      {{at(0, 10, "PHONE", 0.8), at(0, 22, "IBAN", 0.97)}, {"IBAN"}},
      {{at(5, 15, "PHONE", 0.8), at(5, 15, "TAX_ID", 0.85)}, {"TAX_ID"}},
      {{at(0, 10, "DATE", 0.9), at(10, 20, "PHONE", 0.8)}, {"DATE", "PHONE"}},  // touching: both
      {{at(0, 10, "PERSON", 0.6), at(5, 15, "PERSON", 0.6)}, {"PERSON"}},
      {{at(0, 4, "A", 0.5), at(3, 9, "B", 0.5), at(8, 12, "C", 0.5)}, {"B"}},
      {{at(3, 3, "EMPTY", 0.9), at(0, 2, "A", 0.5)}, {"A"}},
  };
  for (const auto& c : cases) {
    const auto kept = resolve_overlaps(c.input);
    std::vector<std::string> types;
    for (const Candidate& k : kept) types.emplace_back(k.pii_type);
    EXPECT_EQ(types, c.kept);
  }
}

TEST(DetectionOverlap, EqualSpansKeepTheFirstOfEqualConfidence) {
  const auto kept = resolve_overlaps({at(0, 5, "FIRST", 0.7), at(0, 5, "SECOND", 0.7)});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].pii_type, "FIRST");
}

}  // namespace
}  // namespace veskor::backend::detection
