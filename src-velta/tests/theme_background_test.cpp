// The background colour the main window and its web view take from the
// window's theme.
#include <gtest/gtest.h>

#include "lib/lifecycle_hooks.hpp"

namespace veskor {
namespace {

TEST(ThemeBackground, LightIsWhiteDarkAndUnknownAreNearBlack) {
  const std::pair<std::optional<velta::Theme>, velta::Rgba> cases[] = {
      {velta::Theme::Light, {255, 255, 255, 255}},
      {velta::Theme::Dark, {10, 10, 10, 255}},
      {std::nullopt, {10, 10, 10, 255}},
  };
  for (const auto& [theme, expected] : cases) {
    const velta::Rgba got = theme_background(theme);
    EXPECT_EQ(got.r, expected.r);
    EXPECT_EQ(got.g, expected.g);
    EXPECT_EQ(got.b, expected.b);
    EXPECT_EQ(got.a, expected.a);
  }
}

}  // namespace
}  // namespace veskor
