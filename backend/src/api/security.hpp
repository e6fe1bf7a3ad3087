#pragma once

#include <httplib.h>

#include "security/storage_key_service.hpp"

namespace veskor::backend::api {

// GET /api/security/status: {has_key, key_recovery_needed, credential_store_available}.
// GET /api/security/key: {key_base64}, the storage key for a backup.
// POST /api/security/key: {key_base64}, restores a backed-up key.
void register_security_routes(httplib::Server& server, security::StorageKeyService& keys);

}  // namespace veskor::backend::api
