#pragma once

// Cities and countries found through the place list: names of one or several
// words ("Bad Homburg", "Frankfurt am Main", "New York"), a place that is also
// a common word only after a preposition, any listed place after a postcode.

#include <optional>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection::gazetteer {

// A place name that starts at `first`; `before` is the word before it, if any.
std::optional<Candidate> place_at(std::string_view text, const NameLists& lists, const Word& first,
                                  const std::optional<Word>& before);

}  // namespace veskor::backend::detection::gazetteer
