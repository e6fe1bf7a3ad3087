#pragma once

#include <vector>

#include "export/original_values.hpp"
#include "export/pdf/word_replacement.hpp"

// The last resort for a page whose text is drawn anew and still reads a
// value (in a form the search by surface did not find): the words that
// hold it are left out of the drawing.
namespace veskor::backend::exporting {

// The page's words with those that make a value read emptied: on each line
// that reads one, the words that read it alone, then the whole line where
// it still does; where the page still reads one across its lines, every
// word. `emptied` counts the words emptied.
std::vector<PlacedWord> without_leaking_words(std::vector<PlacedWord> words, const OriginalValues& values,
                                              std::size_t& emptied);

}  // namespace veskor::backend::exporting
