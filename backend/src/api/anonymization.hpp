#pragma once

#include <httplib.h>

#include "anonymization/anonymization_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorAnonymizationStale = "ANONYMIZATION_STALE";
inline constexpr const char* kErrorAnonymizationNotFound = "ANONYMIZATION_NOT_FOUND";

// POST /api/documents/{id}/anonymize {enabled_types?, confidence_threshold?,
//   disabled_labels?}: replaces the detections the review shows as visible
//   (not rejected; of an enabled type, or for OTHER with a custom label a
//   label not disabled; confirmed, or at least as confident as the
//   threshold) by placeholders; answers the AnonymizationResult
//   {anonymized_text, mapping, clusters, stats, project_id}.
// GET /api/documents/{id}/anonymized: the stored AnonymizationResult with
//   `warnings`; ANONYMIZATION_STALE (409) when the detections changed since,
//   ANONYMIZATION_NOT_FOUND (404) when the document was never anonymized.
// Both answer DOCUMENT_NOT_FOUND (404) and the storage-key errors.
void register_anonymization_routes(httplib::Server& server,
                                   anonymization::AnonymizationService& service);

}  // namespace veskor::backend::api
