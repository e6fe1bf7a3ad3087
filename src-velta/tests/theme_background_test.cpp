// The background colour the main window and its web view take from the
// desktop's theme, and that it is the page's own background in that theme.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "lib/lifecycle_hooks.hpp"

namespace veskor {
namespace {

void expect_colour(velta::Rgba got, velta::Rgba expected, const std::string& what) {
  EXPECT_EQ(int(got.r), int(expected.r)) << what;
  EXPECT_EQ(int(got.g), int(expected.g)) << what;
  EXPECT_EQ(int(got.b), int(expected.b)) << what;
  EXPECT_EQ(int(got.a), int(expected.a)) << what;
}

TEST(ThemeBackground, LightIsThePageWhiteDarkAndUnknownAreThePageDark) {
  const std::pair<std::optional<velta::Theme>, velta::Rgba> cases[] = {
      {velta::Theme::Light, {255, 255, 255, 255}},
      {velta::Theme::Dark, {2, 8, 23, 255}},
      {std::nullopt, {2, 8, 23, 255}},
  };
  for (const auto& [theme, expected] : cases) expect_colour(theme_background(theme), expected, "theme case");
}

// "H S% L%" of the stylesheet's `--background` in the block whose selector
// list starts with `selector` (`selector {`, or `selector,` ending its line).
std::string background_hsl(const std::string& css, const std::string& selector) {
  auto block = css.find(selector + " {");
  if (block == std::string::npos) block = css.find(selector + ",\n");
  if (block == std::string::npos) return "";
  const std::string rest = css.substr(block, css.find('}', block) - block);
  std::smatch match;
  static const std::regex declaration(R"(--background:\s*([0-9.]+\s+[0-9.]+%\s+[0-9.]+%)\s*;)");
  return std::regex_search(rest, match, declaration) ? match[1].str() : "";
}

velta::Rgba hsl_to_rgba(const std::string& hsl) {
  double h = 0, s = 0, l = 0;
  std::istringstream in(hsl);
  char percent = 0;
  in >> h >> s >> percent >> l;
  s /= 100;
  l /= 100;
  const double chroma = (1 - std::fabs(2 * l - 1)) * s;
  const double sector = std::fmod(h / 60, 6);
  const double x = chroma * (1 - std::fabs(std::fmod(sector, 2) - 1));
  double r = 0, g = 0, b = 0;
  if (sector < 1) r = chroma, g = x;
  else if (sector < 2) r = x, g = chroma;
  else if (sector < 3) g = chroma, b = x;
  else if (sector < 4) g = x, b = chroma;
  else if (sector < 5) r = x, b = chroma;
  else r = chroma, b = x;
  const double m = l - chroma / 2;
  auto channel = [m](double v) { return std::uint8_t(std::lround((v + m) * 255)); };
  return {channel(r), channel(g), channel(b), 255};
}

// The window shows these colours until the page paints over them with its
// own: a changed page background must change them too, or the window flashes.
TEST(ThemeBackground, MatchesThePageBackgroundOfEachTheme) {
  std::ifstream file(std::string(VESKOR_SOURCE_DIR) + "/frontend/src/index.css");
  ASSERT_TRUE(file) << "the web interface's stylesheet is missing";
  std::stringstream css;
  css << file.rdbuf();
  const std::string light = background_hsl(css.str(), ":root");
  const std::string dark = background_hsl(css.str(), ".dark");
  ASSERT_FALSE(light.empty()) << "no `--background: H S% L%;` in :root";
  ASSERT_FALSE(dark.empty()) << "no `--background: H S% L%;` in .dark";
  expect_colour(theme_background(velta::Theme::Light), hsl_to_rgba(light), "light page background " + light);
  expect_colour(theme_background(velta::Theme::Dark), hsl_to_rgba(dark), "dark page background " + dark);
}

}  // namespace
}  // namespace veskor
