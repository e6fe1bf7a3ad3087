// A long text is scanned on several threads; the findings, and their order
// (which settles ties between overlapping findings), must be those of one thread.
#include <gtest/gtest.h>

#include <string>

#include "../../bench/mixed_letter_text.hpp"
#include "detection/pattern_stage.hpp"

namespace veskor::backend::detection {
namespace {

TEST(DetectionThreads, FindingsDoNotDependOnTheNumberOfThreads) {
  // Letters, then what needs two scans together: a phone-shaped date, digits
  // inside an IBAN that fails its check, a family name standing alone.
  std::string text = veskor::bench::mixed_letters(400 * 1024);
  text += "Termin 03/12/2024, Konto DE00 4111 1111 1111 1111 11, Herr Becker ruft an: +49 221 9000123.\n";
  const auto one = find_pattern_candidates(text, 1);
  ASSERT_GT(one.size(), 1000u);
  for (const unsigned threads : {2u, 4u}) {
    const auto many = find_pattern_candidates(text, threads);
    ASSERT_EQ(many.size(), one.size()) << threads << " threads";
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(many[i].span.begin, one[i].span.begin) << i;
      EXPECT_EQ(many[i].span.end, one[i].span.end) << i;
      EXPECT_EQ(many[i].pii_type, one[i].pii_type) << i;
      EXPECT_EQ(many[i].confidence, one[i].confidence) << i;
    }
  }
}

}  // namespace
}  // namespace veskor::backend::detection
