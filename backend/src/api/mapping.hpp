#pragma once

#include <httplib.h>

#include "anonymization/anonymization_service.hpp"
#include "projects/project_store.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorMappingNotFound = "MAPPING_NOT_FOUND";
inline constexpr const char* kErrorEntityLabelInvalid = "ENTITY_LABEL_INVALID";
inline constexpr const char* kErrorEntityLabelLimitExceeded = "ENTITY_LABEL_LIMIT_EXCEEDED";
inline constexpr const char* kErrorEntityLabelNotFound = "ENTITY_LABEL_NOT_FOUND";
inline constexpr const char* kErrorInvalidExportFormat = "INVALID_EXPORT_FORMAT";

// GET /api/projects/{id}/mapping: {entry_count, entries} with every entry of
//   the project's mapping (superseded ones included) as {placeholder,
//   original_text, pii_type, occurrences, label?, superseded_by?};
//   MAPPING_NOT_FOUND (404) when the project has no mapping.
// GET /api/projects/{id}/mapping/export?format=json|csv&lang=de|en: the
//   mapping as a file (see anonymization/mapping_export.hpp);
//   MAPPING_NOT_FOUND (404), INVALID_EXPORT_FORMAT (400).
// GET /api/projects/{id}/entity-labels: {overrides, limit}, each override
//   {id, pii_type, surface, label}.
// PUT /api/projects/{id}/entity-labels {pii_type, surface, label}: sets the
//   label of the entity (type and normalised surface), making its override
//   when there is none; answers the override. ENTITY_LABEL_INVALID (400;
//   detail starting "label_invalid" or "label_reserved"),
//   ENTITY_LABEL_LIMIT_EXCEEDED (409).
// DELETE /api/projects/{id}/entity-labels/{overrideId}: {id, deleted: true};
//   ENTITY_LABEL_NOT_FOUND (404).
// All answer PROJECT_NOT_FOUND (404) and the storage-key errors.
void register_mapping_routes(httplib::Server& server, projects::ProjectStore& projects,
                             anonymization::AnonymizationService& service);

}  // namespace veskor::backend::api
