// The window icon, drawn at compile time after the product icon: an indigo
// tile with a white page whose lines are partly replaced (green bars).
#include <array>
#include <cstdint>

#include "generated_context.hpp"

namespace veskor {

namespace {

// Widths, heights and the pixel index below all use this edge length, so the icon is 32 x 32 and
// holds 4096 bytes.
constexpr int kSize = 32;

struct Rect {
  int x0, y0, x1, y1;  // inclusive pixel bounds
  constexpr bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

constexpr bool inside_rounded_tile(int x, int y) {
  constexpr int r = 7;
  // dx and dy measure how far a pixel lies outside the inner square whose edges sit 7 pixels in.
  // For example, (0,0) gives dx = dy = 7, and 98 > 49 leaves it transparent. (3,3) gives 4 and 4,
  // and 32 <= 49 puts it inside.
  int dx = x < r ? r - x : (x > kSize - 1 - r ? x - (kSize - 1 - r) : 0);
  int dy = y < r ? r - y : (y > kSize - 1 - r ? y - (kSize - 1 - r) : 0);
  return dx * dx + dy * dy <= r * r;
}

constexpr Rect kPage{8, 5, 23, 26};
constexpr Rect kLines[] = {{11, 9, 20, 10}, {11, 14, 13, 15}, {11, 18, 18, 19}, {11, 23, 12, 24}};
constexpr Rect kReplaced[] = {{16, 13, 20, 15}, {15, 22, 19, 24}};

// Each later rule overwrites the earlier ones: tile, then page, then lines, then green bars. Lines
// and bars change only the colour, so they keep the page's alpha. Pixels outside the tile stay all
// zero, which is transparent.
constexpr std::array<std::uint8_t, kSize * kSize * 4> draw() {
  std::array<std::uint8_t, kSize * kSize * 4> px{};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 0;
      if (inside_rounded_tile(x, y)) { r = 0x4f; g = 0x46; b = 0xe5; a = 255; }
      if (kPage.contains(x, y)) { r = 255; g = 255; b = 255; a = 255; }
      for (const auto& line : kLines)
        if (line.contains(x, y)) { r = 0xe9; g = 0xed; b = 0xfe; }
      for (const auto& bar : kReplaced)
        if (bar.contains(x, y)) { r = 0x10; g = 0xb9; b = 0x81; }
      // Row-major RGBA, for example (x=2, y=1) starts at (32 + 2) * 4 = 136.
      const int i = (y * kSize + x) * 4;
      px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a;
    }
  return px;
}

// Evaluated at compile time into static storage, so the span handed out by window_icon() stays
// valid for the whole run.
constexpr auto kPixels = draw();

}  // namespace

velta::WindowIcon window_icon() { return velta::WindowIcon{kSize, kSize, kPixels}; }

}  // namespace veskor
