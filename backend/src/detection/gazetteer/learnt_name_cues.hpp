#pragma once

// When a family name learnt from a whole name ("Herrn Bertold Rheine", "Frau
// Ute Kammer") counts alone: one that is also a place, a common word or a
// noun ("Rheine", "Kammer", "Wege" of "im Wege des") only where a cue says a
// person stands there.

#include <optional>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"

namespace veskor::backend::detection::gazetteer {

// Whether the learnt family name `name` is also a place, a common word or a
// German noun, and so needs a cue to be found alone.
bool needs_person_cue(const NameLists& lists, std::string_view name);

// Whether a cue around the mention at [word.begin, end) says it is a person:
// a salutation, title or office before it ("Frau Kammer", "Direktor
// Kammer"), a given name before it, a possessive ("Kammers Antrag",
// "Kammer's letter", told by `genitive` or the "'s" after it), or a verb of
// speaking or asking after it, with no article or preposition before it
// ("Rheine bat um Rückruf", "Kammer said").
bool person_cue_around(std::string_view text, const NameLists& lists, const std::optional<Word>& before,
                       const Word& word, std::size_t end, bool genitive);

}  // namespace veskor::backend::detection::gazetteer
