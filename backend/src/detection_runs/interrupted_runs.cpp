/*
 * Puts documents left "detecting" back to a status their data shows, in one UPDATE that also
 * stamps updated_at.
 */
#include "detection_runs/interrupted_runs.hpp"

#include <string_view>

#include "documents/document_store.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::detection_runs {

std::int64_t reset_interrupted_detections(storage::Database& database) {
  auto session = database.session();
  // CASE order matters: a document with both an anonymized result and detection inputs becomes
  // "anonymized".
  session.connection()
      .prepare(
          "UPDATE documents SET updated_at = ?5, status = CASE"
          " WHEN EXISTS (SELECT 1 FROM anonymized_results r WHERE r.document_id = documents.id) THEN ?2"
          " WHEN detection_inputs_json IS NOT NULL THEN ?3"
          " ELSE ?4 END"
          " WHERE status = ?1")
      .bind(1, std::string_view(documents::kStatusDetecting))
      .bind(2, std::string_view(documents::kStatusAnonymized))
      .bind(3, std::string_view(documents::kStatusDetected))
      .bind(4, std::string_view(documents::kStatusUploaded))
      .bind(5, util::now_iso8601())
      .run();
  // The changed-row count of the UPDATE just run on this session's connection.
  return session.connection().changes();
}

}  // namespace veskor::backend::detection_runs
