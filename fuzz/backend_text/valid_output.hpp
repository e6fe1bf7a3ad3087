// The check every text-reader fuzz target makes on what extraction answers.
#pragma once

#include <cstdlib>
#include <string_view>

#include "extraction/extract.hpp"
#include "util/utf8.hpp"

namespace veskor::fuzz {

inline void require_utf8(std::string_view text) {
  if (!backend::util::is_valid_utf8(text)) std::abort();
}

// Every text of the answer (document text, warnings, error) is valid UTF-8.
inline void require_valid_output(const backend::extraction::ExtractionResult& result) {
  if (!result.ok()) {
    require_utf8(result.error().detail);
    for (const auto& [key, value] : result.error().context) require_utf8(value);
    return;
  }
  const auto& document = result.document();
  require_utf8(document.text);
  for (const auto& warning : document.warnings) {
    require_utf8(warning.message);
    for (const auto& [key, value] : warning.params) require_utf8(value);
  }
}

// Small ceilings keep each run fast; the readers' own limits are what is tested.
inline backend::extraction::ExtractionLimits fuzz_limits() {
  backend::extraction::ExtractionLimits limits;
  limits.max_uncompressed_bytes = 4u << 20;
  limits.max_text_chars = 1u << 20;
  return limits;
}

}  // namespace veskor::fuzz
