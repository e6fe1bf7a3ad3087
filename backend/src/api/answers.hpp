#pragma once

#include <httplib.h>

#include <exception>
#include <string>

#include "security/storage_key_service.hpp"

namespace veskor::backend::api {

// Error answers several route groups give.
inline constexpr const char* kErrorDocumentNotFound = "DOCUMENT_NOT_FOUND";
inline constexpr const char* kErrorCredentialStoreUnavailable = "CREDENTIAL_STORE_UNAVAILABLE";
inline constexpr const char* kErrorKeyRecoveryRequired = "KEY_RECOVERY_REQUIRED";
inline constexpr const char* kErrorInvalidEncryptionKey = "INVALID_ENCRYPTION_KEY";
inline constexpr const char* kErrorKeyMismatch = "KEY_MISMATCH";
inline constexpr const char* kErrorEncryptionFailed = "ENCRYPTION_FAILED";

// DOCUMENT_NOT_FOUND (404) with context `document_id`.
void send_document_not_found(httplib::Response& res, const std::string& id);

// The error answer for a storage-key problem: 503 when the credential store
// is unreachable, 409 for a missing or mismatching key, 400 for text that
// is no key, 500 for a sealed value that does not open.
void send_key_problem(httplib::Response& res, security::KeyProblem problem);

// The answer for an exception a handler let through, when it is one with an
// answer of its own: sealed document data that could not be opened or made
// (documents::SealingError) answers its storage-key problem. False for any
// other exception.
bool answer_exception(const std::exception_ptr& thrown, httplib::Response& res);

}  // namespace veskor::backend::api
