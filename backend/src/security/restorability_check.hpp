#pragma once

// The restorability check: can every anonymized document still be turned
// back into its original from the stored mapping? Reads only; changes nothing.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "anonymization/anonymization_service.hpp"
#include "deanonymization/deanonymization_service.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::security {

struct DocumentFinding {
  std::string document_id;
  std::string filename;
  std::string project_name;
  // "stale": the mapping no longer covers the document; "drift": it names a
  // placeholder the mapping has since replaced; "restore_mismatch": restoring
  // the anonymized text does not give the document back exactly;
  // "text_unreadable": the document's sealed data does not open with the key.
  std::string status;
};

struct MappingFinding {
  std::string project_id;
  std::string project_name;
  std::int64_t affected_documents = 0;
};

struct DestroyedProject {
  std::string project_id;
  std::string project_name;
  std::string destroyed_at;
};

struct RestorabilityReport {
  std::int64_t checked = 0;
  std::int64_t ok = 0;
  std::vector<DocumentFinding> findings;
  std::vector<MappingFinding> mapping_findings;
  std::vector<DestroyedProject> destroyed_projects;
};

RestorabilityReport check_restorability(storage::Database& database, StorageKeyService& keys,
                                        anonymization::AnonymizationService& anonymization,
                                        deanonymization::DeanonymizationService& deanonymization);

nlohmann::ordered_json to_json(const RestorabilityReport& report);

}  // namespace veskor::backend::security
