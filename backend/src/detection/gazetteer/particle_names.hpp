#pragma once

// A family name with its particles after a salutation ("Herr zu Stolberg",
// "Frau ter Horst", "Mr di Stefano", "Frau de la Cruz"): the particles
// belong to the name, whatever the lists know of the word after them.

#include <optional>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection::gazetteer {

// Whether `word` may open a family name in lower case: "von", "zu", "van",
// "ter", "de", "di", "da", "del", "la" ("der" and "den" only after another).
bool opens_family_name(std::string_view word);

// The name that starts with the particle `first` after a salutation and its
// titles (`before` is the word before it), if a name-shaped word that is no
// common noun follows the particles.
std::optional<Candidate> particle_name_at(std::string_view text, const NameLists& lists, const Word& first,
                                          const std::optional<Word>& before);

}  // namespace veskor::backend::detection::gazetteer
