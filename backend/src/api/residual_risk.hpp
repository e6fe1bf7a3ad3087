#pragma once

#include <httplib.h>

#include <string_view>
#include <vector>

#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"

namespace veskor::backend::api {

// Whether the residual-risk advisory applies to a document: it holds a
// birth date (a DATE detection, not rejected, with words such as "geboren",
// "geb.", "Geburtsdatum", "born" or "date of birth" just before it) together
// with a place or organisation (an ADDRESS, LOCATION or ORGANIZATION
// detection, not rejected). Such combinations can point to a person even
// after the direct identifiers are replaced. `text` is the document text
// (UTF-8) the detections' UTF-16 offsets index.
bool residual_risk_flagged(std::string_view text, const std::vector<documents::StoredDetection>& detections);

// GET /api/documents/{id}/residual-risk: {flagged}. 404 DOCUMENT_NOT_FOUND;
// a purged document is never flagged.
void register_residual_risk_routes(httplib::Server& server, documents::DocumentStore& documents,
                                   documents::DetectionStore& detections);

}  // namespace veskor::backend::api
