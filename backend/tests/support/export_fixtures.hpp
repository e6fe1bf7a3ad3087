#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/export_types.hpp"
#include "util/utf16.hpp"
#include "zip_fixtures.hpp"

namespace veskor::backend::testing {

// The replacement of the n-th (from 0) occurrence of `surface` in `text`,
// with UTF-16 offsets as the anonymization records them.
inline exporting::Replacement replacement_of(std::string_view text, const std::string& surface,
                                             const std::string& placeholder, int nth = 0) {
  std::size_t at = text.find(surface);
  for (int i = 0; i < nth && at != std::string_view::npos; ++i) at = text.find(surface, at + 1);
  EXPECT_NE(at, std::string_view::npos) << surface;
  if (at == std::string_view::npos) return {};
  const std::size_t start = util::utf16_length(text.substr(0, at));
  return {surface, placeholder, start, start + util::utf16_length(surface)};
}

// The text with the replacements (ordered, non-overlapping) made, as the
// anonymized text reads.
inline std::string anonymized(std::string_view text, const std::vector<exporting::Replacement>& replacements) {
  std::string out;
  std::size_t at = 0;  // bytes
  for (const auto& r : replacements) {
    // Find the byte offset of the UTF-16 start by walking.
    std::size_t units = 0;
    std::size_t byte = 0;
    while (units < r.start) {
      const auto lead = static_cast<unsigned char>(text[byte]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      units += length == 4 ? 2 : 1;
      byte += length;
    }
    out.append(text.substr(at, byte - at));
    out += r.placeholder;
    at = byte + r.original.size();
  }
  out.append(text.substr(at));
  return out;
}

// `text` with each of the byte ranges `places` (sorted; one that overlaps an
// earlier one is passed over) replaced by `placeholder`: the replacements,
// with UTF-16 offsets, and the anonymized text.
struct ReplacedPlaces {
  std::vector<exporting::Replacement> replacements;
  std::string anonymized;
};

inline ReplacedPlaces replace_places(std::string_view text,
                                     const std::vector<std::pair<std::size_t, std::size_t>>& places,
                                     const std::string& placeholder) {
  ReplacedPlaces out;
  std::size_t last = 0;
  for (const auto& [begin, end] : places) {
    if (begin < last) continue;
    const std::size_t start = util::utf16_length(text.substr(0, begin));
    const std::string surface(text.substr(begin, end - begin));
    out.replacements.push_back({surface, placeholder, start, start + util::utf16_length(surface)});
    out.anonymized.append(text.substr(last, begin - last));
    out.anonymized += placeholder;
    last = end;
  }
  out.anonymized.append(text.substr(last));
  return out;
}

}  // namespace veskor::backend::testing
