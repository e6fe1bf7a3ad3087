#include "documents/sealing.hpp"

#include <ctime>
#include <variant>

#include "documents/document_store.hpp"

namespace veskor::backend::documents {

security::Sealed seal_or_throw(security::StorageKeyService& keys, std::string_view plaintext,
                               const std::string& context) {
  auto sealed = keys.seal_text(plaintext, context);
  if (auto* problem = std::get_if<security::KeyProblem>(&sealed)) throw SealingError(*problem);
  return std::move(std::get<security::Sealed>(sealed));
}

std::string open_or_throw(security::StorageKeyService& keys, std::span<const unsigned char> sealed,
                          const std::string& context) {
  auto opened = keys.open_text(sealed, context);
  if (auto* problem = std::get_if<security::KeyProblem>(&opened)) throw SealingError(*problem);
  return std::move(std::get<std::string>(opened));
}

std::string now_iso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

}  // namespace veskor::backend::documents
