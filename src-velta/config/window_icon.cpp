// The window icon, drawn at compile time: a rounded dark tile with a light
// shield and a bar across it (a redacted line).
#include <array>
#include <cstdint>

#include "generated_context.hpp"

namespace veskor {

namespace {

constexpr int kSize = 32;

constexpr bool inside_rounded_tile(int x, int y) {
  constexpr int r = 6;
  int dx = x < r ? r - x : (x > kSize - 1 - r ? x - (kSize - 1 - r) : 0);
  int dy = y < r ? r - y : (y > kSize - 1 - r ? y - (kSize - 1 - r) : 0);
  return dx * dx + dy * dy <= r * r;
}

constexpr bool inside_shield(int x, int y) {
  if (y < 6 || y > 27) return false;
  int half = y < 18 ? 9 : 9 - (y - 18);  // straight sides, then a point
  return x >= 16 - half && x <= 15 + half;
}

constexpr std::array<std::uint8_t, kSize * kSize * 4> draw() {
  std::array<std::uint8_t, kSize * kSize * 4> px{};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 0;
      if (inside_rounded_tile(x, y)) { r = 10; g = 10; b = 10; a = 255; }
      if (inside_shield(x, y)) { r = 236; g = 240; b = 245; a = 255; }
      if (inside_shield(x, y) && y >= 14 && y <= 17 && x >= 10 && x <= 21) { r = 37; g = 99; b = 235; a = 255; }
      const int i = (y * kSize + x) * 4;
      px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = a;
    }
  return px;
}

constexpr auto kPixels = draw();

}  // namespace

velta::WindowIcon window_icon() { return velta::WindowIcon{kSize, kSize, kPixels}; }

}  // namespace veskor
