#pragma once

// Destroying a project's mapping: the placeholder table, the stored results
// that carry original values, the entity-label overrides and the entity
// clusters of its detections go, irreversibly; the processing log records
// the destruction in the same transaction, and that entry is the record the
// destruction certificate is made from.

#include <cstdint>
#include <optional>
#include <string>

#include "processing_log/processing_log.hpp"
#include "storage/database.hpp"

namespace veskor::backend::security {

struct Destruction {
  std::int64_t placeholders_destroyed = 0;
  std::int64_t affected_documents = 0;
  std::string destroyed_at;
};

// Nothing when the project holds no mapping.
std::optional<Destruction> destroy_mapping(storage::Database& database,
                                           processing_log::ProcessingLog& log,
                                           const std::string& project_id,
                                           const std::string& project_name);

// The certificate of the project's last destruction as a PDF (English or
// German), or nothing when no destruction record exists. Throws
// exporting::ExportFailure when the PDF cannot be made.
std::optional<std::string> destruction_certificate(processing_log::ProcessingLog& log,
                                                   const std::string& project_id,
                                                   std::string_view language,
                                                   std::string_view generated_at);

}  // namespace veskor::backend::security
