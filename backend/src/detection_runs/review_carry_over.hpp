#pragma once

#include <vector>

#include "detection/detection.hpp"
#include "documents/detection_store.hpp"

namespace veskor::backend::detection_runs {

// What a new run stores in place of a document's detections, so that a
// re-detection does not throw away the user's review:
// - detections the user marked by hand (source "manual") stay as they are,
//   and a new finding overlapping one of them is left out;
// - a new finding on exactly the span of an earlier detection the user
//   confirmed or rejected takes over that decision (status, and the type
//   and custom label it was given);
// - every other new finding is stored as pending.
// Answered in start order (then end).
std::vector<documents::DetectionInput> carry_over_review(
    const std::vector<detection::Detection>& found,
    const std::vector<documents::StoredDetection>& previous);

}  // namespace veskor::backend::detection_runs
