#pragma once

// Anchors (see anchored_search.hpp) of number patterns found by their shape
// alone, whose first character is common in ordinary text.

#include "detection/anchored_search.hpp"

namespace veskor::backend::detection {

// A machine-readable line is 30 to 44 capitals, digits and "<" in a row: it
// holds sixteen of them from an offset that is a multiple of 15, the hit.
// Before it: at most 43 such characters.
extern const MatchAnchor kMachineReadableLineAnchor;

// An American social security number or an Austrian insurance number apart
// by spaces holds a digit, a space and a digit; the hit is that space. Before
// it: at most ten digits and spaces.
extern const MatchAnchor kSpacedDigitsAnchor;

// A British insurance number begins with two capitals, the hit.
extern const MatchAnchor kTwoCapitalsAnchor;

}  // namespace veskor::backend::detection
