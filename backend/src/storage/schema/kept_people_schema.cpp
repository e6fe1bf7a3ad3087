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

// The project's people indexed by the words of their names, so a detection
// run reads only the people whose names occur in its text and a review
// changes only the names of its document. `kept_people_names` holds each
// name once per project (sealed), with how many documents keep it;
// `kept_people_name_parts` finds it by a keyed digest of each word of it.
// Digests, never the words: they are personal data. The project's row in
// `kept_people` marks from now on that its index is whole; the rows from
// before go, so each project's index is made once from its documents.
const char* const kKeptPeopleIndexStep =
    "DELETE FROM kept_people;"
    "CREATE TABLE kept_people_names ("
    "  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  name_digest BLOB NOT NULL,"
    "  sealed BLOB NOT NULL,"
    "  documents INTEGER NOT NULL,"
    "  PRIMARY KEY (project_id, name_digest)"
    ") STRICT;"
    "CREATE TABLE kept_people_name_parts ("
    "  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
    "  part_digest BLOB NOT NULL,"
    "  name_digest BLOB NOT NULL,"
    "  PRIMARY KEY (project_id, part_digest, name_digest)"
    ") STRICT;"
    "CREATE INDEX kept_people_name_parts_by_name ON kept_people_name_parts (project_id, name_digest);";

}  // namespace veskor::backend::storage::schema
