/*
 * Checks random_uuid_v4 text: 36 characters, hyphens at 8, 13, 18 and 23, lowercase hex elsewhere,
 * 4 at index 14 and one of 8, 9, a, b at index 19. A second test requires 2000 draws to be
 * distinct and their first digit to take more than 12 of the 16 values.
 */
#include "lib/uuid.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veskor {
namespace {

TEST(RandomUuid, HasTheHyphenatedVersion4Form) {
  for (int i = 0; i < 200; ++i) {
    const std::string id = random_uuid_v4();
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t pos = 0; pos < id.size(); ++pos) {
      if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
        EXPECT_EQ(id[pos], '-') << id;
      } else {
        EXPECT_NE(std::string("0123456789abcdef").find(id[pos]), std::string::npos) << id;
      }
    }
    EXPECT_EQ(id[14], '4') << "version nibble of " << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << "variant of " << id;
  }
}

TEST(RandomUuid, DrawsFreshValues) {
  std::set<std::string> seen;
  std::set<char> first_digits;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = random_uuid_v4();
    seen.insert(id);
    first_digits.insert(id[0]);
  }
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_GT(first_digits.size(), 12u) << "random digits use the whole hexadecimal range";
}

}  // namespace
}  // namespace veskor
