#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "anonymization/opened_mapping_cache.hpp"
#include "anonymization/project_mapping.hpp"
#include "anonymization/result_record.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::anonymization {

// The sealed project mappings and document results in the database. Does no
// locking of its own beyond the database's; AnonymizationService serialises
// the read-change-write of a mapping.
class AnonymizationStore {
 public:
  AnonymizationStore(storage::Database& database, security::StorageKeyService& keys)
      : database_(database), keys_(keys) {}

  // The project's mapping; empty when it has none.
  std::variant<ProjectMapping, security::KeyProblem> mapping(const std::string& project_id);
  // The same, shared with the other readers of an unchanged mapping: it is
  // opened once and kept in memory until the stored one changes.
  std::variant<std::shared_ptr<const ProjectMapping>, security::KeyProblem> shared_mapping(
      const std::string& project_id);
  // Drops the opened copies of all mappings (such as when they were destroyed).
  void forget_opened_mappings() { opened_.clear(); }

  // The number of entries of the project's mapping (superseded ones
  // included), read without the key; 0 when it has none.
  std::int64_t entry_count(const std::string& project_id);

  struct StoredRecord {
    std::string project_id;
    ResultRecord record;
  };
  // The document's stored result, nothing when there is none.
  std::variant<std::optional<StoredRecord>, security::KeyProblem> result(
      const std::string& document_id);

  // Stores the project's new mapping together with the document's result,
  // both or neither.
  std::optional<security::KeyProblem> save(const std::string& project_id,
                                           const ProjectMapping& mapping,
                                           const std::string& document_id,
                                           const ResultRecord& record);

  // Stores the document's result alone, for a mapping that did not change.
  std::optional<security::KeyProblem> save_result(const std::string& project_id, const std::string& document_id,
                                                  const ResultRecord& record);

  // Drops the document's result (the mapping keeps its entries).
  void forget_result(const std::string& document_id);

 private:
  storage::Database& database_;
  security::StorageKeyService& keys_;
  OpenedMappingCache opened_;
};

}  // namespace veskor::backend::anonymization
