#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// The people a project learnt from what the user kept. Each document keeps
// its own contribution (`kept_people_sources`, gone with the document); the
// project's row holds them merged, each name with its person and how many
// documents keep it, so a detection run opens one value however large the
// project is. Both are sealed: names are personal data. A project without a
// row has its row made again from its documents' findings.
const char* const kKeptPeopleStep =
    "CREATE TABLE kept_people_sources ("
    "  document_id TEXT PRIMARY KEY NOT NULL REFERENCES documents(id) ON DELETE CASCADE,"
    "  project_id TEXT NOT NULL,"
    "  sealed BLOB NOT NULL"
    ") STRICT;"
    "CREATE INDEX kept_people_sources_by_project ON kept_people_sources (project_id);"
    "CREATE TABLE kept_people ("
    "  project_id TEXT PRIMARY KEY NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  sealed BLOB NOT NULL"
    ") STRICT;";

}  // namespace veskor::backend::storage::schema
