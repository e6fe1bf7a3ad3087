#pragma once

#include <httplib.h>

#include "security/storage_key_service.hpp"

namespace veskor::backend::api {

inline constexpr const char* kErrorCredentialStoreUnavailable = "CREDENTIAL_STORE_UNAVAILABLE";
inline constexpr const char* kErrorKeyRecoveryRequired = "KEY_RECOVERY_REQUIRED";
inline constexpr const char* kErrorInvalidEncryptionKey = "INVALID_ENCRYPTION_KEY";
inline constexpr const char* kErrorKeyMismatch = "KEY_MISMATCH";
inline constexpr const char* kErrorEncryptionFailed = "ENCRYPTION_FAILED";

// The error answer for a storage-key problem: 503 when the credential store
// is unreachable, 409 for a missing or mismatching key, 400 for text that
// is no key, 500 for a sealed value that does not open.
void send_key_problem(httplib::Response& res, security::KeyProblem problem);

// GET /api/security/status: {has_key, key_recovery_needed, credential_store_available}.
// GET /api/security/key: {key_base64}, the storage key for a backup.
// POST /api/security/key: {key_base64}, restores a backed-up key.
void register_security_routes(httplib::Server& server, security::StorageKeyService& keys);

}  // namespace veskor::backend::api
