#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// Documents with their text and original bytes sealed; detections with
// their surfaces sealed together per document (one sealed JSON object of
// detection id to surface), so a document's detections are sealed and
// opened in one step. Confidence is kept in millionths.
const char* const kDocumentsStep =
    "CREATE TABLE documents ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  filename TEXT NOT NULL,"
    "  mime_type TEXT NOT NULL,"
    "  char_count INTEGER NOT NULL,"
    "  page_count INTEGER,"
    "  warnings_json TEXT NOT NULL,"
    "  extraction_method TEXT,"
    "  status TEXT NOT NULL,"
    "  detection_inputs_json TEXT,"
    "  quality_json TEXT,"
    "  revision INTEGER NOT NULL DEFAULT 0,"
    "  size_bytes INTEGER NOT NULL,"
    "  created_at TEXT NOT NULL,"
    "  updated_at TEXT NOT NULL,"
    "  text_sealed BLOB,"
    "  original_sealed BLOB"
    ") STRICT;"
    "CREATE INDEX documents_by_project ON documents (project_id, created_at);"
    "CREATE TABLE detections ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,"
    "  start_unit INTEGER NOT NULL,"
    "  end_unit INTEGER NOT NULL,"
    "  original_start INTEGER NOT NULL,"
    "  original_end INTEGER NOT NULL,"
    "  pii_type TEXT NOT NULL,"
    "  confidence_micros INTEGER NOT NULL,"
    "  source TEXT NOT NULL,"
    "  status TEXT NOT NULL,"
    "  cluster_id TEXT,"
    "  metadata_json TEXT,"
    "  rule_id TEXT"
    ") STRICT;"
    "CREATE INDEX detections_by_document ON detections (document_id, start_unit, end_unit);"
    "CREATE TABLE detection_surfaces ("
    "  document_id TEXT PRIMARY KEY NOT NULL REFERENCES documents(id) ON DELETE CASCADE,"
    "  sealed BLOB NOT NULL"
    ") STRICT;";

}  // namespace veskor::backend::storage::schema
