#pragma once

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "anonymization/entity_label.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::anonymization {

// The greatest number of label overrides a project may hold.
inline constexpr std::size_t kLabelOverrideLimit = 200;

// The entity-label overrides of the projects, their surfaces sealed. At most
// one override per entity (type and normalised surface). Safe for
// concurrent use.
class LabelOverrideStore {
 public:
  LabelOverrideStore(storage::Database& database, security::StorageKeyService& keys,
                     std::size_t limit = kLabelOverrideLimit)
      : database_(database), keys_(keys), limit_(limit) {}

  std::size_t limit() const { return limit_; }

  // The project's overrides in the order they were made.
  std::variant<std::vector<LabelOverride>, security::KeyProblem> list(
      const std::string& project_id);

  // Refused because the project holds the limit already.
  struct LimitReached {};
  // Sets the label of the entity's override, making the override when the
  // project has none for the entity. `label` must be checked already.
  std::variant<LabelOverride, LimitReached, security::KeyProblem> upsert(
      const std::string& project_id, const std::string& pii_type, const std::string& surface,
      const std::string& label);

  // False when the project holds no override of that id.
  bool remove(const std::string& project_id, const std::string& override_id);

 private:
  std::variant<std::vector<LabelOverride>, security::KeyProblem> list_locked(
      const std::string& project_id);

  storage::Database& database_;
  security::StorageKeyService& keys_;
  std::size_t limit_;
  std::mutex mutex_;
};

}  // namespace veskor::backend::anonymization
