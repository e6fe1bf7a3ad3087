#pragma once

#include <httplib.h>

#include "documents/document_store.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kIntegrationDocumentsPath = "/integration/documents";

// POST /api/integration/token {token: text | null} (API token and launch
//   identity, like every /api route): sets or withdraws the integration
//   token; answers {"token_set": bool}. The token at start comes from
//   VESKOR_INTEGRATION_TOKEN.
// POST /integration/documents, for outside tools, with the header
//   X-Veskor-Integration-Token: JSON {text, filename?} or multipart with the
//   file in `file`; stores the document in the default project and answers
//   {"id": "<document id>"} (201). A missing, wrong or withdrawn token
//   answers 401 UNAUTHORIZED before the body is looked at.
void register_integration_routes(httplib::Server& server, documents::DocumentStore& documents,
                                 security::StorageKeyService& keys);

}  // namespace veskor::backend::api
