#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "anonymization/anonymization_service.hpp"
#include "anonymization/store_document_source.hpp"
#include "batches/batch_service.hpp"
#include "crash/report_folder.hpp"
#include "deanonymization/deanonymization_service.hpp"
#include "detection_runs/document_runs.hpp"
#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"
#include "processing_log/processing_log.hpp"
#include "profiles/profile_store.hpp"
#include "projects/project_store.hpp"
#include "rules/rule_store.hpp"
#include "security/key_store.hpp"
#include "security/storage_key_service.hpp"
#include "settings/settings_service.hpp"
#include "settings/settings_store.hpp"
#include "storage/database.hpp"

namespace veskor::backend {

// The version of the application this service belongs to; crash reports carry it.
std::string application_version();

struct ServiceOptions {
  std::filesystem::path data_dir;
  std::unique_ptr<security::KeyStore> key_store;
  settings::MachineFacts facts;
};

// Everything the API works on, opened from the data directory: the
// database (brought to the current schema), the projects with the built-in
// one, the settings, the crash-report folder and the storage key.
class Services {
 public:
  // Creates the data directory when needed and opens the database in it.
  // Throws std::exception with a message for the log when that fails.
  explicit Services(ServiceOptions options);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  storage::Database& database() { return *database_; }
  settings::SettingsService& settings() { return settings_service_; }
  projects::ProjectStore& projects() { return projects_; }
  crash::ReportFolder& crash_reports() { return crash_reports_; }
  security::StorageKeyService& storage_key() { return storage_key_; }
  documents::DocumentStore& documents() { return documents_; }
  documents::DetectionStore& detections() { return detections_; }
  rules::RuleStore& rules() { return rules_; }
  profiles::ProfileStore& profiles() { return profiles_; }
  detection_runs::DocumentRuns& detection_runs() { return detection_runs_; }
  anonymization::AnonymizationService& anonymization() { return anonymization_; }
  deanonymization::DeanonymizationService& deanonymization() { return deanonymization_; }
  batches::BatchService& batches() { return batches_; }
  ::veskor::backend::processing_log::ProcessingLog& processing_log() { return processing_log_; }

 private:
  std::filesystem::path data_dir_;
  std::unique_ptr<security::KeyStore> key_store_;
  std::unique_ptr<storage::Database> database_;
  settings::SettingsStore settings_store_;
  crash::ReportFolder crash_reports_;
  settings::SettingsService settings_service_;
  projects::ProjectStore projects_;
  security::StorageKeyService storage_key_;
  documents::DocumentStore documents_;
  documents::DetectionStore detections_;
  rules::RuleStore rules_;
  profiles::ProfileStore profiles_;
  ::veskor::backend::processing_log::ProcessingLog processing_log_;
  // Declared after the stores and the log its run threads use, so it is destroyed
  // (runs cancelled, threads joined) before them.
  detection_runs::DocumentRuns detection_runs_;
  anonymization::StoreDocumentSource anonymization_source_;
  anonymization::AnonymizationService anonymization_;
  deanonymization::DeanonymizationService deanonymization_;
  batches::BatchService batches_;
};

}  // namespace veskor::backend
