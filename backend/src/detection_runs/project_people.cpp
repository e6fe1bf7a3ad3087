#include "detection_runs/project_people.hpp"

#include <algorithm>
#include <unordered_map>

namespace veskor::backend::detection_runs {

std::vector<detection::KeptPerson> project_people(documents::DocumentStore& documents, documents::DetectionStore& detections,
                                        std::string_view project_id, std::string_view document_id) {
  std::vector<detection::KeptPerson> people;
  if (project_id.empty()) return people;
  std::unordered_map<std::string, std::size_t> seen;  // surface -> index in people
  for (const documents::DocumentSummary& summary : documents.list_by_project(project_id)) {
    if (summary.id == document_id) continue;
    std::vector<documents::StoredDetection> found;
    try {
      found = detections.list(summary.id);
    } catch (const documents::SealingError&) {
      continue;
    }
    for (documents::StoredDetection& detection : found) {
      if (detection.pii_type != "PERSON" || detection.status == documents::kDetectionRejected) continue;
      const bool certain =
          detection.status == documents::kDetectionConfirmed || detection.source == documents::kManualSource;
      const double confidence = certain ? 1.0 : detection.confidence;
      const auto [at, fresh] = seen.try_emplace(detection.text, people.size());
      if (fresh) {
        people.push_back({std::move(detection.text), confidence});
      } else {
        people[at->second].confidence = std::max(people[at->second].confidence, confidence);
      }
    }
  }
  return people;
}

}  // namespace veskor::backend::detection_runs
