// Fuzzes the search for a value's other places: the first byte splits the
// input into a surface and a text. Every place found must lie within the
// text, in order, without overlap, and (for valid UTF-8) fold to the
// surface's own form.
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "surfaces/surface_occurrences.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view surface = all.substr(0, std::min(split, all.size()));
  const std::string_view text = all.substr(surface.size());
  using veskor::backend::surfaces::SurfaceOccurrences;
  const SurfaceOccurrences occurrences(text);
  std::size_t previous_end = 0;
  const std::string key = veskor::backend::surfaces::fold_surface(surface);
  for (const auto& place : occurrences.find(surface)) {
    if (place.byte_start < previous_end || place.byte_end > text.size() || place.byte_start >= place.byte_end ||
        place.start >= place.end) {
      std::abort();
    }
    const bool valid = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
    if (valid && veskor::backend::surfaces::fold_surface(text.substr(place.byte_start, place.byte_end - place.byte_start)) !=
        key) {
      std::abort();
    }
    previous_end = place.byte_end;
  }
  return 0;
}
