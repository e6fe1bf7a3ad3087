/*
 * Builds every store and service the API works on, in member declaration order: the data directory
 * and database first, then the stores that take the database and the storage key, then the
 * services layered on those stores. open_database runs inside the initializer list, so the schema
 * is migrated and interrupted work is reset before any store exists. After that the constructor
 * ensures the default project, syncs crash consent, and registers a hook that records each
 * completed detection run in the processing log.
 */
#include "services.hpp"

#include <stdexcept>

#include "detection_runs/interrupted_runs.hpp"
#include "extraction/extracted_document.hpp"
#include "log.hpp"
#include "processing_log/operation_recorder.hpp"
#include "storage/data_dir.hpp"
#include "storage/migrations.hpp"

#ifndef VESKOR_APP_VERSION
#error "VESKOR_APP_VERSION must be defined by the build"
#endif

namespace veskor::backend {
namespace {

// Work that was under way when the service last stopped cannot still be
// running: its documents and batch items get back to a status that is true.
void reset_interrupted_work(storage::Database& database) {
  // Each reset returns how many rows it changed; a line is logged only when that count is above
  // zero.
  if (const auto documents = detection_runs::reset_interrupted_detections(database); documents > 0) {
    log_line("reset " + std::to_string(documents) + " document(s) left in detection by an earlier run of the service");
  }
  if (const auto items = batches::BatchStore::reset_interrupted_items(database); items > 0) {
    log_line("settled " + std::to_string(items) + " batch item(s) left in detection by an earlier run of the service");
  }
}

// The steps run in order: directory, connection, migrations, then the interrupted-work reset on
// the migrated schema. Any step that throws aborts the Services constructor.
std::unique_ptr<storage::Database> open_database(const std::filesystem::path& data_dir) {
  storage::ensure_data_dir(data_dir);
  storage::Connection connection = storage::Connection::open(data_dir / storage::kDatabaseFileName);
  storage::migrate(connection, storage::schema_migrations());
  auto database = std::make_unique<storage::Database>(std::move(connection));
  reset_interrupted_work(*database);
  return database;
}

// Turns a null key store into std::invalid_argument before storage_key_ would dereference it.
security::KeyStore& require(const std::unique_ptr<security::KeyStore>& store) {
  if (!store) throw std::invalid_argument("no key store given");
  return *store;
}

}  // namespace

// The #error above stops the build when VESKOR_APP_VERSION is undefined, so this always has a
// value.
std::string application_version() { return VESKOR_APP_VERSION; }

// Members are built in their header declaration order, and each takes only members declared before
// it, e.g. database_ before settings_store_. batches_ gets the extraction input byte limit, so
// batch preflight and extraction use one size limit.
Services::Services(ServiceOptions options)
    : data_dir_(std::move(options.data_dir)),
      key_store_(std::move(options.key_store)),
      database_(open_database(data_dir_)),
      settings_store_(*database_),
      crash_reports_(data_dir_),
      settings_service_(settings_store_, crash_reports_, std::move(options.facts)),
      projects_(*database_),
      storage_key_(require(key_store_), *database_),
      documents_(*database_, storage_key_),
      detections_(*database_, storage_key_),
      rules_(*database_, storage_key_),
      profiles_(*database_),
      processing_log_(*database_, storage_key_),
      detection_runs_(documents_, detections_, rules_, settings_service_),
      anonymization_source_(documents_, detections_),
      anonymization_(*database_, storage_key_, anonymization_source_),
      deanonymization_(documents_, anonymization_),
      batches_(*database_, storage_key_, data_dir_,
               batches::PreflightLimits{extraction::ExtractionLimits{}.max_input_bytes}) {
  projects_.ensure_default_project();
  settings_service_.sync_crash_consent();
  detection_runs_.set_on_completed(
      [this](const std::string& id, const detection_runs::DetectionFindings& findings) {
        std::vector<std::string> types;
        for (const auto& detection : findings.detections) types.push_back(detection.pii_type);
        processing_log::LogEntry entry = processing_log::detection_entry(id, types);
        // A SealingError while looking up the document leaves the entry without a project; any
        // other exception passes on to the caller.
        try {
          if (auto document = documents_.find(id)) {
            entry.project_id = document->project_id;
            entry.project_name = projects_.name_of(document->project_id);
          }
        } catch (const documents::SealingError&) {
          // The key went away during the run: the entry names no project.
        }
        // Had before the findings' transaction, which it cannot take inside.
        auto key = processing_log_.keys();
        // The closure owns the entry and key by move, so it outlives this call, and it appends
        // through the connection it is handed.
        return [this, entry = std::move(entry), key = std::move(key)](storage::Connection& connection) {
          processing_log_.append(connection, entry, key);
        };
      });
}

}  // namespace veskor::backend
