// Schema step: the processing log, a hash chain of entries, and its signed head.
#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// The CHECK on id keeps processing_log_head to a single row, which holds a seq and hash, with
// public_key and signature allowed to be NULL. processing_log_by_project lets one project's
// entries be read in seq order.
const char* const kProcessingLogStep =
    "CREATE TABLE processing_log ("
    "  seq INTEGER PRIMARY KEY NOT NULL,"
    "  operation TEXT NOT NULL,"
    "  created_at TEXT NOT NULL,"
    "  project_id TEXT,"
    "  project_name TEXT,"
    "  document_id TEXT,"
    "  document_filename TEXT,"
    "  details_json TEXT,"
    "  previous_hash BLOB NOT NULL,"
    "  hash BLOB NOT NULL"
    ") STRICT;"
    "CREATE INDEX processing_log_by_project ON processing_log (project_id, seq);"
    "CREATE TABLE processing_log_head ("
    "  id INTEGER PRIMARY KEY CHECK (id = 1),"
    "  seq INTEGER NOT NULL,"
    "  hash BLOB NOT NULL,"
    "  public_key BLOB,"
    "  signature BLOB"
    ") STRICT;";

}  // namespace veskor::backend::storage::schema
