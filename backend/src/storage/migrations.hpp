#pragma once

#include <span>

#include "storage/sqlite.hpp"

namespace veskor::backend::storage {

// One step of the schema: the version it brings the database to and the
// fixed SQL that gets it there. Versions start at 1 and rise by one.
struct Migration {
  int version;
  const char* sql;
};

// The schema of this service, oldest step first.
std::span<const Migration> schema_migrations();

// The schema version recorded in the database (0 for a new file).
int schema_version(Connection& connection);

// Applies every step above the recorded version, each in its own transaction
// together with the new version number, so a failed step leaves the database
// at the version before it. Throws SqliteError when a step fails, when the
// steps are not numbered 1, 2, 3, ... or when the database is newer than
// the last step (it was written by a later release and is left untouched).
void migrate(Connection& connection, std::span<const Migration> migrations);

}  // namespace veskor::backend::storage
