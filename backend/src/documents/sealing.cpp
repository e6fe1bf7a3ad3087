/*
 * Wraps the storage key service's calls so that every key problem becomes a thrown SealingError.
 * The first two functions fetch the key on each call. key_for_many_or_throw fetches one key, which
 * open_with_or_throw then uses for many values.
 */
#include "documents/sealing.hpp"

#include <variant>

#include "documents/document_store.hpp"

namespace veskor::backend::documents {

security::Sealed seal_or_throw(security::StorageKeyService& keys, std::string_view plaintext,
                               const std::string& context) {
  auto sealed = keys.seal_text(plaintext, context);
  // A KeyProblem in the variant means no sealed value came back, and the problem is carried in the
  // thrown error.
  if (auto* problem = std::get_if<security::KeyProblem>(&sealed)) throw SealingError(*problem);
  return std::move(std::get<security::Sealed>(sealed));
}

std::string open_or_throw(security::StorageKeyService& keys, std::span<const unsigned char> sealed,
                          const std::string& context) {
  auto opened = keys.open_text(sealed, context);
  if (auto* problem = std::get_if<security::KeyProblem>(&opened)) throw SealingError(*problem);
  return std::move(std::get<std::string>(opened));
}

std::shared_ptr<const security::StorageKey> key_for_many_or_throw(security::StorageKeyService& keys,
                                                                   bool create_missing) {
  auto key = keys.key_for_many(create_missing);
  if (auto* problem = std::get_if<security::KeyProblem>(&key)) throw SealingError(*problem);
  return std::move(std::get<std::shared_ptr<const security::StorageKey>>(key));
}

std::string open_with_or_throw(const security::StorageKey& key, std::span<const unsigned char> sealed,
                               const std::string& context) {
  std::optional<std::string> opened = security::open(key, sealed, context);
  // security::open gives no value when the data does not open under this key and context, and that
  // case is reported as KeyProblem::Unreadable.
  if (!opened) throw SealingError(security::KeyProblem::Unreadable);
  return std::move(*opened);
}

}  // namespace veskor::backend::documents
