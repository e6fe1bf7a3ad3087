#pragma once

// The data-protection endpoints: the restorability check, deleting all data,
// and destroying a project's mapping with its certificate.

#include <httplib.h>

#include "services.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorDestructionRecordNotFound = "DESTRUCTION_RECORD_NOT_FOUND";

// GET /api/anonymization/restorability-check: {checked, ok, findings,
//   mapping_findings, destroyed_projects}; KEY_RECOVERY_REQUIRED (409).
// POST /api/security/delete-all-data: {deleted: true}; deletes all content
//   and rotates the storage key; CREDENTIAL_STORE_UNAVAILABLE (503) when the
//   new key could not be stored (the content is deleted even then).
// POST /api/projects/{id}/mapping/destroy: {placeholders_destroyed,
//   affected_documents, destroyed_at}; PROJECT_NOT_FOUND, MAPPING_NOT_FOUND (404).
// GET /api/projects/{id}/mapping/destruction-certificate?lang=en|de: the PDF
//   of the last destruction; DESTRUCTION_RECORD_NOT_FOUND (404); records
//   certificate_generated.
void register_data_protection_routes(httplib::Server& server, Services& services);

}  // namespace veskor::backend::api
