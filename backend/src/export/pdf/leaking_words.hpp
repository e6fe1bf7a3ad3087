#pragma once

#include <vector>

#include "export/original_values.hpp"
#include "export/pdf/word_replacement.hpp"

// The last resort for a page whose text is drawn anew and still reads a
// value (in a form the search by surface did not find): the words that
// hold it are left out of the drawing, the placeholders of the values they
// read drawn in their place.
namespace veskor::backend::exporting {

// The page's words with those that make a value read taken out: on each
// line that reads one, the words that read it alone, then the whole line
// where it still does; where the page still reads one across its lines,
// every word. A word (the line's first, for a line) taken out for a value
// the matcher names takes that value's placeholder, so that the page shows
// where the value stood. `emptied` counts the words taken out.
std::vector<PlacedWord> without_leaking_words(std::vector<PlacedWord> words, const OriginalValues& values,
                                              const ValueMatcher& matcher, std::size_t& emptied);

}  // namespace veskor::backend::exporting
