#pragma once

#include <string_view>

namespace veskor::backend::exporting {

// How much of two texts is the same, from 0 to 1: the characters (white
// space left out) both hold, counted with repetition, over the count of the
// longer one. Blind to line breaks and wrapping, so that a text set anew as
// a PDF and read back compares equal to what was set; characters a font
// could not show (drawn as boxes) are missing from what is read back.
double text_similarity(std::string_view a, std::string_view b);

// Below this, a PDF export read back is no faithful copy of the anonymized text.
inline constexpr double kPdfMinSimilarity = 0.9;

}  // namespace veskor::backend::exporting
