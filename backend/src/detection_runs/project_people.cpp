/*
 * Reads the kept people of a project's other documents for a run, each given 1.0, and turns a
 * SealingError into an empty list.
 */
#include "detection_runs/project_people.hpp"

#include "log.hpp"

namespace veskor::backend::detection_runs {

std::vector<detection::KeptPerson> project_people(documents::DetectionStore& detections, std::string_view project_id,
                                                  std::string_view document_id, std::string_view text) {
  std::vector<detection::KeptPerson> people;
  // A document outside a project has no other documents to read.
  if (project_id.empty()) return people;
  try {
    for (std::string& name : detections.kept_people(project_id, document_id, text)) {
      people.push_back({std::move(name), 1.0});
    }
  } catch (const documents::SealingError&) {
    // Other exceptions are not caught here and fail the run.
    log_line("the project's kept people could not be opened; the run goes on without them");
  }
  return people;
}

}  // namespace veskor::backend::detection_runs
