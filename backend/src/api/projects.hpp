#pragma once

#include <httplib.h>

#include "anonymization/anonymization_service.hpp"
#include "documents/document_store.hpp"
#include "processing_log/processing_log.hpp"
#include "projects/project_store.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorProjectNotFound = "PROJECT_NOT_FOUND";
inline constexpr const char* kErrorInvalidProjectName = "INVALID_PROJECT_NAME";
inline constexpr const char* kErrorProjectProtected = "PROJECT_PROTECTED";

// GET /api/projects: the list of project records.
// POST /api/projects {name}: creates a project; answers its record (201).
// GET /api/projects/{id}: one project record.
// PATCH /api/projects/{id} {name}: renames it; answers the record.
// DELETE /api/projects/{id}: deletes it ("default" cannot be deleted), its
//   mapping included; no opened copy of that mapping stays in memory.
// GET /api/projects/{id}/documents: the project's document summaries;
//   refused with KEY_RECOVERY_REQUIRED while stored data needs a missing key.
void register_projects_routes(httplib::Server& server, projects::ProjectStore& projects,
                              documents::DocumentStore& documents, security::StorageKeyService& keys,
                              anonymization::AnonymizationService& anonymization,
                              processing_log::ProcessingLog& log);

}  // namespace veskor::backend::api
