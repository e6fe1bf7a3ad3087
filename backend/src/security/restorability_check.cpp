// Checks each stored anonymization against its project's mapping.
#include "security/restorability_check.hpp"

#include <map>
#include <memory>

#include "documents/document_store.hpp"
#include "documents/sealing.hpp"

namespace veskor::backend::security {
namespace {

struct AnonymizedRow {
  std::string document_id;
  std::string project_id;
  std::string filename;
  std::string project_name;
};

// Reads every anonymized result with its document's file name and project name, in creation order.
// Documents or projects that no longer exist give empty names through the left joins and COALESCE.
std::vector<AnonymizedRow> anonymized_rows(storage::Database& database, StorageKeyService& keys) {
  std::vector<AnonymizedRow> rows;
  // Indexed in step with `rows`: entry i is the sealed file name of row i, or nothing when the
  // column is NULL.
  std::vector<std::optional<std::vector<unsigned char>>> sealed_names;
  {
    auto session = database.session();
    storage::Statement query = session.connection().prepare(
        "SELECT r.document_id, r.project_id, COALESCE(d.filename, ''), COALESCE(p.name, ''), d.filename_sealed "
        "FROM anonymized_results r LEFT JOIN documents d ON d.id = r.document_id "
        "LEFT JOIN projects p ON p.id = r.project_id ORDER BY r.created_at, r.document_id");
    // All rows are read before the session closes, so no session is held while the key is fetched
    // and the names are opened.
    while (query.step()) {
      rows.push_back({query.column_text(0), query.column_text(1), query.column_text(2),
                      query.column_text(3)});
      sealed_names.push_back(query.column_is_null(4) ? std::nullopt
                                                     : std::optional(query.column_blob(4)));
    }
  }
  // The file names are opened with one key; without it they stay empty (the
  // documents' texts cannot be read then either, which the findings say).
  try {
    std::shared_ptr<const StorageKey> key;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!sealed_names[i]) continue;
      // The key is asked for only when the first sealed name turns up, so a result set without
      // sealed names never asks the key service.
      if (!key) key = documents::key_for_many_or_throw(keys, false);
      // The document id is the sealing context, so a name opens only for the document it was
      // sealed for.
      rows[i].filename = documents::open_with_or_throw(*key, *sealed_names[i],
                                                       documents::filename_context(rows[i].document_id));
    }
  } catch (const documents::SealingError&) {
  }
  return rows;
}

// Projects whose mapping was destroyed, oldest destruction first.
std::vector<DestroyedProject> destroyed_projects(storage::Database& database) {
  std::vector<DestroyedProject> out;
  auto session = database.session();
  storage::Statement query = session.connection().prepare(
      "SELECT id, name, mapping_destroyed_at FROM projects "
      "WHERE mapping_destroyed_at IS NOT NULL ORDER BY mapping_destroyed_at");
  while (query.step()) {
    out.push_back({query.column_text(0), query.column_text(1), query.column_text(2)});
  }
  return out;
}

// The status of one document whose project mapping opened, or "" when it
// can be restored.
std::string document_status(const AnonymizedRow& row, const anonymization::ProjectMapping& mapping,
                            anonymization::AnonymizationService& anonymization,
                            deanonymization::DeanonymizationService& deanonymization) {
  // Checks run from cheapest to costliest, and the first failing check decides the status. A text
  // that cannot be opened comes first; a stored problem other than Stale gives "", so that
  // document counts as ok.
  auto stored = anonymization.stored_result(row.document_id);
  if (std::holds_alternative<KeyProblem>(stored)) return "text_unreadable";
  if (auto* problem = std::get_if<anonymization::ResultProblem>(&stored)) {
    return *problem == anonymization::ResultProblem::Stale ? "stale" : "";
  }
  const auto& result = std::get<anonymization::StoredResult>(stored);
  bool superseded = false;
  // Every placeholder of the stored result must still be in the mapping; one missing placeholder
  // makes the document "stale" before any restore is tried.
  for (const auto& replacement : result.replacements) {
    const auto* entry = mapping.find(replacement.placeholder);
    if (!entry) return "stale";
    // A superseded entry is only noted here: it gives "drift" only if the restore below finds no
    // unmatched placeholder.
    if (entry->superseded_by) superseded = true;
  }
  auto restored = deanonymization.restore_text(row.project_id, result.anonymized_text);
  if (std::holds_alternative<KeyProblem>(restored)) return "text_unreadable";
  const auto& text = std::get<deanonymization::RestoredText>(restored);
  if (!text.unmatched_placeholders.empty()) return "stale";
  // Order of precedence: unmatched placeholders ("stale"), then "drift", then an inexact restore
  // ("restore_mismatch").
  if (superseded) return "drift";
  if (!text.exact_restore) return "restore_mismatch";
  return "";
}

}  // namespace

RestorabilityReport check_restorability(storage::Database& database, StorageKeyService& keys,
                                        anonymization::AnonymizationService& anonymization,
                                        deanonymization::DeanonymizationService& deanonymization) {
  RestorabilityReport report;
  const std::vector<AnonymizedRow> rows = anonymized_rows(database, keys);
  // Every row counts as checked; each row ends up as ok, as a document finding, or in the affected
  // count of a mapping finding.
  report.checked = static_cast<std::int64_t>(rows.size());
  // Each project's mapping is loaded once and cached, a failure included, so a project whose
  // mapping fails is not asked again for its other documents.
  std::map<std::string, std::variant<anonymization::ProjectMapping, KeyProblem>> mappings;
  // Holds an index into report.mapping_findings rather than a pointer, since push_back can move
  // the vector's elements.
  std::map<std::string, std::size_t> mapping_finding_of;
  for (const AnonymizedRow& row : rows) {
    auto known = mappings.find(row.project_id);
    if (known == mappings.end()) {
      known = mappings.emplace(row.project_id, anonymization.project_mapping(row.project_id)).first;
    }
    if (std::holds_alternative<KeyProblem>(known->second)) {
      auto finding = mapping_finding_of.find(row.project_id);
      if (finding == mapping_finding_of.end()) {
        // One finding per project: three documents of a project whose mapping does not open give
        // one finding with affected_documents 3, and no document findings.
        report.mapping_findings.push_back({row.project_id, row.project_name, 0});
        finding = mapping_finding_of.emplace(row.project_id, report.mapping_findings.size() - 1).first;
      }
      ++report.mapping_findings[finding->second].affected_documents;
      continue;
    }
    const std::string status =
        document_status(row, std::get<anonymization::ProjectMapping>(known->second),
                        anonymization, deanonymization);
    if (status.empty()) {
      ++report.ok;
    } else {
      report.findings.push_back({row.document_id, row.filename, row.project_name, status});
    }
  }
  // Destroyed projects are listed from the projects table on their own, separately from the
  // anonymized results.
  report.destroyed_projects = destroyed_projects(database);
  return report;
}

// ordered_json keeps the keys in the order written here; all three lists are arrays even when
// empty.
nlohmann::ordered_json to_json(const RestorabilityReport& report) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const auto& f : report.findings) {
    findings.push_back({{"document_id", f.document_id},
                        {"filename", f.filename},
                        {"project_name", f.project_name},
                        {"status", f.status}});
  }
  nlohmann::ordered_json mapping_findings = nlohmann::ordered_json::array();
  for (const auto& f : report.mapping_findings) {
    mapping_findings.push_back({{"project_id", f.project_id},
                                {"project_name", f.project_name},
                                {"affected_documents", f.affected_documents}});
  }
  nlohmann::ordered_json destroyed = nlohmann::ordered_json::array();
  for (const auto& d : report.destroyed_projects) {
    destroyed.push_back({{"project_id", d.project_id},
                         {"project_name", d.project_name},
                         {"destroyed_at", d.destroyed_at}});
  }
  return {{"checked", report.checked},
          {"ok", report.ok},
          {"findings", std::move(findings)},
          {"mapping_findings", std::move(mapping_findings)},
          {"destroyed_projects", std::move(destroyed)}};
}

}  // namespace veskor::backend::security
