#pragma once

// The gazetteer step of the "patterns" stage: people and places found by
// looking words up in the embedded name and place lists, in one pass over the
// words of the text (plus one more when family names stand alone).

#include <string>
#include <string_view>
#include <vector>

#include "detection/kept_person.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection {

// Appends PERSON and LOCATION candidates for `text` (UTF-8) to `found`, which
// holds the built-in patterns' candidates (a whole name found there also lets
// its family name count when it stands alone): add_listed_names, then
// add_name_mentions.
void add_gazetteer_candidates(std::string_view text, std::vector<Candidate>& found);

// The first pass: names, places and signers the lists know, in text order.
// It looks at nothing found before.
void add_listed_names(std::string_view text, std::vector<Candidate>& found);

// The second pass: the whole names of `kept_people` (the people the user kept
// in the project's other documents), then family names standing alone whose
// whole name `found` or `kept_people` holds, on up to `threads` threads.
void add_name_mentions(std::string_view text, std::vector<Candidate>& found, unsigned threads = 1,
                       const std::vector<KeptPerson>& kept_people = {});

}  // namespace veskor::backend::detection
