#pragma once

#include <string_view>
#include <vector>

#include "detection/pcre_regex.hpp"

namespace veskor::backend::detection {

// A finding before it becomes a Detection: a byte range of the UTF-8 text.
// The type names a string that outlives the detection (a literal).
struct Candidate {
  ByteSpan span;
  std::string_view pii_type;
  double confidence = 0.0;
};

// Keeps at most one finding for every stretch of text. The longer finding
// wins; at equal length the more confident one (validated checksums rank
// above shapes, shapes above name heuristics); at equal confidence the earlier
// one. Findings that only touch are both kept. Answers them sorted by start.
std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates);

}  // namespace veskor::backend::detection
