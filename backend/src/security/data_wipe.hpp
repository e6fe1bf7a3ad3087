#pragma once

// Deleting all data: every document, project, detection, mapping, label,
// profile, rule, batch and the processing log in the database, the waiting
// crash reports, then a fresh storage key. Preferences without content (the
// settings) and the installed models stay. Deleted rows are overwritten
// (secure_delete) and the file is rebuilt (VACUUM), so nothing deleted stays
// readable in the database file or its journal.

#include <optional>

#include "crash/report_folder.hpp"
#include "processing_log/processing_log.hpp"
#include "projects/project_store.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::security {

// Answers the key problem when the fresh key could not be stored; the data
// is deleted even then.
std::optional<KeyProblem> delete_all_data(storage::Database& database, StorageKeyService& keys,
                                          crash::ReportFolder& crash_reports,
                                          projects::ProjectStore& projects,
                                          processing_log::ProcessingLog& log);

// Rebuilds the database file so no freed page keeps old content.
void compact_database(storage::Database& database);

}  // namespace veskor::backend::security
