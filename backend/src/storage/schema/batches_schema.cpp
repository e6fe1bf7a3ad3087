#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// Batches of documents picked together and their items, one per file in the
// order picked. An item names the document its upload made; deleting that
// document leaves the item without one.
const char* const kBatchesStep =
    "CREATE TABLE batches ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  status TEXT NOT NULL,"
    "  created_at TEXT NOT NULL,"
    "  updated_at TEXT NOT NULL,"
    "  seq INTEGER NOT NULL"
    ") STRICT;"
    "CREATE INDEX batches_by_project ON batches (project_id, status, seq);"
    "CREATE TABLE batch_items ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  batch_id TEXT NOT NULL REFERENCES batches(id) ON DELETE CASCADE,"
    "  position INTEGER NOT NULL,"
    "  filename TEXT NOT NULL,"
    "  size_bytes INTEGER NOT NULL,"
    "  status TEXT NOT NULL,"
    "  document_id TEXT REFERENCES documents(id) ON DELETE SET NULL,"
    "  error_code TEXT,"
    "  UNIQUE (batch_id, position)"
    ") STRICT;"
    "CREATE INDEX batch_items_by_document ON batch_items (document_id);";

}  // namespace veskor::backend::storage::schema
