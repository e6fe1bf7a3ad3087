#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "documents/detection_store.hpp"

// Where a confirmed finding's value stands again in its document without a
// finding of its own: the places a confirmation carries over to.
namespace veskor::backend::documents {

// One place to mark: UTF-16 offsets of the document text (end exclusive),
// its text as it stands there, and the confirmed finding it repeats.
struct PropagationPlace {
  const StoredDetection* source = nullptr;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;
};

// For each of `sources` (confirmed findings), every other whole-word place
// of its surface in `text` under the mapping's folding (white space runs as
// one space, lower case) that no non-rejected detection of `existing` lies
// around; a person's name only where it names the person
// (surfaces/person_places.hpp), unless the user marked it by hand. Longer surfaces go first, so a place of "Anna Meier" is never
// taken by "Anna"; places found for one source are not offered again for
// another.
std::vector<PropagationPlace> propagation_places(std::string_view text,
                                                 const std::vector<const StoredDetection*>& sources,
                                                 const std::vector<StoredDetection>& existing);

}  // namespace veskor::backend::documents
