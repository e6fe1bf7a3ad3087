#pragma once

#include <vector>

#include "export/pdf/page_words.hpp"
#include "export/text_spans.hpp"

namespace veskor::backend::exporting {

// A page's word after the replacements: its new text (empty when a value
// that began in an earlier word took it) and whether it changed.
struct PlacedWord {
  PageWord word;
  bool replaced = false;
};

// Whether two words stand on one line (same direction, overlapping across it).
bool same_line(const PageWord& a, const PageWord& b);

// The page's words with every occurrence of a surface replaced by its
// placeholder, where a value may run over several words and lines: the word
// it begins in takes the placeholder (with what stood before the value in
// that word), the words it covers are emptied and the word it ends in keeps
// what follows the value. `changed` tells whether any word changed.
std::vector<PlacedWord> replace_in_words(const std::vector<PageWord>& words,
                                         const std::vector<SurfaceReplacement>& surfaces, bool& changed);

}  // namespace veskor::backend::exporting
