#pragma once

// The people the user kept in the other documents of a project, found again
// by their whole names in this one.

#include <string>
#include <string_view>
#include <vector>

#include "detection/kept_person.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection::gazetteer {

// Appends a PERSON candidate wherever a name of `kept_people` of two words or
// more stands in `text` word for word, whatever blanks or line breaks stand
// between its words ("Annegret\nQuedenfeld").
void add_kept_people(std::string_view text, const std::vector<KeptPerson>& kept_people,
                     std::vector<Candidate>& found);

}  // namespace veskor::backend::detection::gazetteer
