#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// Everything sensitive is sealed with the storage key: a project's mapping is
// one sealed value, a result holds the anonymized text with the original
// surfaces it replaced, an override holds the surface of its entity.
const char* const kAnonymizationStep =
    "CREATE TABLE project_mappings ("
    "  project_id TEXT PRIMARY KEY NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  sealed BLOB NOT NULL,"
    "  entry_count INTEGER NOT NULL,"
    "  updated_at INTEGER NOT NULL"
    ") STRICT;"
    "CREATE TABLE anonymized_results ("
    "  document_id TEXT PRIMARY KEY NOT NULL REFERENCES documents(id) ON DELETE CASCADE,"
    "  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  sealed BLOB NOT NULL,"
    "  created_at INTEGER NOT NULL"
    ") STRICT;"
    "CREATE INDEX anonymized_results_by_project ON anonymized_results (project_id);"
    "CREATE TABLE entity_label_overrides ("
    "  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  id TEXT NOT NULL,"
    "  pii_type TEXT NOT NULL,"
    "  surface_sealed BLOB NOT NULL,"
    "  label TEXT NOT NULL,"
    "  created_at INTEGER NOT NULL,"
    "  PRIMARY KEY (project_id, id)"
    ") STRICT;";

}  // namespace veskor::backend::storage::schema
