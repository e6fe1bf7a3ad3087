#pragma once

#include <string_view>
#include <vector>

#include "detection/kept_person.hpp"
#include "documents/detection_store.hpp"

namespace veskor::backend::detection_runs {

// The people the project's documents other than `document_id` keep whose
// names hold a word of `text` (see DetectionStore::kept_people), each certain: the user confirmed them or let
// an anonymization replace them. A run finds them again in its document
// ("Quedenfeld" alone in the second letter, once "Annegret Quedenfeld" was
// kept in the first). None when they cannot be opened: the run goes on
// without them.
std::vector<detection::KeptPerson> project_people(documents::DetectionStore& detections, std::string_view project_id,
                                                  std::string_view document_id, std::string_view text);

}  // namespace veskor::backend::detection_runs
