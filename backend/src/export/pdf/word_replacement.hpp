#pragma once

#include <optional>
#include <vector>

#include "export/pdf/page_words.hpp"
#include "export/text_spans.hpp"
#include "export/value_matcher.hpp"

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
// placeholder (and every place `matcher`, made of the same surfaces, finds
// one: inside a token such as an address), where a value may run over several words and lines: the word
// it begins in takes the placeholder (with what stood before the value in
// that word), the words it covers are emptied and the word it ends in keeps
// what follows the value. `changed` tells whether any word changed.
std::vector<PlacedWord> replace_in_words(const std::vector<PageWord>& words,
                                         const std::vector<SurfaceReplacement>& surfaces, const ValueMatcher& matcher,
                                         bool& changed);

// A value found on a page: its placeholder and the boxes of its characters
// in the page's display space, in reading order. Where the page's text
// glues it to a neighbouring character (a form's value set right after its
// label), that character's box: it is a value only where the page draws
// the two apart (from different streams).
struct ValuePlace {
  std::string placeholder;
  std::vector<CharBox> chars;
  std::optional<CharBox> glued_before, glued_after;
};

// Every occurrence of a surface among the page's words (found as
// replace_in_words finds them, and glued ones), with its characters' boxes.
// `matcher` is made of the same surfaces (once for every page).
std::vector<ValuePlace> value_places(const std::vector<PageWord>& words,
                                     const std::vector<SurfaceReplacement>& surfaces, const ValueMatcher& matcher);
std::vector<ValuePlace> value_places(const std::vector<PageWord>& words,
                                     const std::vector<SurfaceReplacement>& surfaces);

}  // namespace veskor::backend::exporting
