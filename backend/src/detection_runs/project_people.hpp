#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "detection/kept_person.hpp"
#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"

namespace veskor::backend::detection_runs {

// The people of the project's documents other than `document_id`, each
// surface once: PERSON findings confirmed or added by hand (certain), and
// pending ones as sure as the detector was of them; a rejected one never.
// A run finds them again in its document ("Quedenfeld" alone in the second
// letter, once "Annegret Quedenfeld" stood in the first). A document whose
// findings cannot be opened adds none. Throws documents::SealingError when
// the project's list cannot be opened.
std::vector<detection::KeptPerson> project_people(documents::DocumentStore& documents, documents::DetectionStore& detections,
                                        std::string_view project_id, std::string_view document_id);

}  // namespace veskor::backend::detection_runs
