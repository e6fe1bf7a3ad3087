// Deletes all content held by the service and rotates the storage key.
#include "security/data_wipe.hpp"

namespace veskor::backend::security {
namespace {

// Children before parents; foreign keys would cascade, but listing each
// table makes the wipe independent of them.
constexpr const char* kDeleteEverything =
    "DELETE FROM batch_items;"
    "DELETE FROM batches;"
    "DELETE FROM anonymized_results;"
    "DELETE FROM project_mappings;"
    "DELETE FROM entity_label_overrides;"
    "DELETE FROM detection_surfaces;"
    "DELETE FROM detections;"
    "DELETE FROM documents;"
    "DELETE FROM rules;"
    "DELETE FROM profiles;"
    "DELETE FROM projects;"
    "DELETE FROM processing_log;"
    "DELETE FROM processing_log_head;";

}  // namespace

void compact_database(storage::Database& database) {
  auto session = database.session();
  session.connection().execute_fixed("VACUUM");
  // The write-ahead log still holds the pages as they were before; copying it
  // into the rebuilt file and cutting it to nothing leaves no old page behind.
  session.connection().checkpoint_and_truncate_log();
}

std::optional<KeyProblem> delete_all_data(storage::Database& database, StorageKeyService& keys,
                                          crash::ReportFolder& crash_reports,
                                          projects::ProjectStore& projects,
                                          processing_log::ProcessingLog& log) {
  {
    auto session = database.session();
    storage::Transaction transaction(session.connection());
    session.connection().execute_fixed(kDeleteEverything);
    transaction.commit();
  }
  compact_database(database);
  crash_reports.delete_reports();
  std::optional<KeyProblem> problem = keys.rotate_key();
  projects.ensure_default_project();
  processing_log::LogEntry entry;
  entry.operation = "delete_all_data";
  log.record(std::move(entry));
  return problem;
}

}  // namespace veskor::backend::security
