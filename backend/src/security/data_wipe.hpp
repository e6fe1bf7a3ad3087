#pragma once

// Deleting all data: every document, project, detection, mapping, label,
// profile, rule, batch and the processing log in the database, the waiting
// crash reports, then a fresh storage key. Preferences without content (the
// settings) and the installed models stay. Deleted rows are overwritten
// (secure_delete), the file is rebuilt (VACUUM) and its write-ahead log
// emptied, so nothing deleted stays readable in the database file or its log.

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

// Rebuilds the database file so no freed page keeps old content, and empties
// the write-ahead log, which would keep the pages as they were.
void compact_database(storage::Database& database);

}  // namespace veskor::backend::security
