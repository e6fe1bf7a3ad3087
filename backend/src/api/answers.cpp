/*
 * Shared error answers for the API routes: document not found, each storage-key problem with its
 * status and code, and the answer for a captured SealingError.
 */
#include "api/answers.hpp"

#include "documents/document_store.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {

void send_document_not_found(httplib::Response& res, const std::string& id) {
  send_error(res, 404, kErrorDocumentNotFound, "The document does not exist.",
             {{"document_id", id}});
}

void send_key_problem(httplib::Response& res, security::KeyProblem problem) {
  using security::KeyProblem;
  // Every KeyProblem value has a case, and each case sends exactly one error before returning.
  switch (problem) {
    case KeyProblem::CredentialStoreUnavailable:
      send_error(res, 503, kErrorCredentialStoreUnavailable,
                 "The system credential store could not be reached; nothing was changed.");
      return;
    case KeyProblem::KeyRecoveryRequired:
      send_error(res, 409, kErrorKeyRecoveryRequired,
                 "The stored data was encrypted with a key that is not available. Restore the key "
                 "backup first.");
      return;
    case KeyProblem::InvalidKey:
      send_error(res, 400, kErrorInvalidEncryptionKey, "The text is not an encryption key.");
      return;
    case KeyProblem::KeyMismatch:
      send_error(res, 409, kErrorKeyMismatch,
                 "This key does not match the data already stored on this machine.");
      return;
    case KeyProblem::Unreadable:
      send_error(res, 500, kErrorEncryptionFailed, "Stored data could not be decrypted.");
      return;
  }
}

// Rethrows the captured exception to learn its type; only a SealingError is answered. A null
// pointer or any other exception answers false and leaves res untouched, so the caller must answer
// those itself.
bool answer_exception(const std::exception_ptr& thrown, httplib::Response& res) {
  if (!thrown) return false;
  try {
    std::rethrow_exception(thrown);
  } catch (const documents::SealingError& error) {
    send_key_problem(res, error.problem());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace veskor::backend::api
