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
// line that reads one, the words that read it alone, then the shortest runs
// of words that read one together, then the whole line where it still
// does; the shortest runs over two lines where the page reads a value over
// a line break; every word where the page still reads one. A word taken
// out for a value the matcher names (as the text is written or in a form it
// decodes to) takes that value's placeholder, so that the page shows where
// each value stood: a run's first word, over the room of the run's words on
// its line, the words around it kept. `emptied` counts the words taken out.
std::vector<PlacedWord> without_leaking_words(std::vector<PlacedWord> words, const OriginalValues& values,
                                              const ValueMatcher& matcher, std::size_t& emptied);

}  // namespace veskor::backend::exporting
