#pragma once

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "anonymization/anonymization_store.hpp"
#include "anonymization/anonymizer.hpp"
#include "anonymization/document_source.hpp"
#include "anonymization/label_overrides.hpp"
#include "anonymization/project_mapping.hpp"
#include "anonymization/stored_result.hpp"
#include "security/storage_key_service.hpp"
#include "storage/database.hpp"

namespace veskor::backend::anonymization {

// Condition code of a stored result that could not yet take up a renamed
// label; the text answered is the earlier, still restorable one.
inline constexpr const char* kRenameConvergenceFailed = "RENAME_CONVERGENCE_FAILED";

// The anonymized result of a document as the API answers it.
struct ResultView {
  AnonymizationOutcome outcome;
  std::string project_id;
  std::vector<std::string> warnings;
  // The selection the stored result was made with; re-anonymizing it (such
  // as for a label change) uses these, never the caller's current view.
  SelectionOptions options;
  // The original values of the document's confirmed findings, replaced or
  // not; an export of the result must hold none of them.
  std::vector<std::string> confirmed_originals = {};
  // Those of them found as a person (PERSON).
  std::vector<std::string> confirmed_people = {};
};

using AnonymizeAnswer = std::variant<ResultView, ResultProblem, security::KeyProblem>;

// Anonymizes documents against their project's mapping and keeps the results,
// the mappings (sealed, one per project) and the entity-label overrides.
// Safe for concurrent use.
class AnonymizationService {
 public:
  AnonymizationService(storage::Database& database, security::StorageKeyService& keys,
                       DocumentSource& documents)
      : documents_(documents), store_(database, keys), overrides_(database, keys) {}

  // Replaces the document's selected detections by placeholders, grows the
  // project's mapping, stores the result and marks the document anonymized.
  // The other places of an applied value it replaced without a finding
  // become findings of their own, so the review shows a mark for every
  // replacement. When the same places are replaced as by the stored result,
  // that result stands: the same text, each placeholder bound to its value
  // as before, only renamed labels taken up.
  AnonymizeAnswer anonymize(const std::string& document_id, const SelectionOptions& options);

  // The stored result as the page reads it: Stale when the detections changed
  // since. When only entity labels changed since, the result takes them up
  // first, without anonymizing again (see result_relabel.hpp); should storing
  // that fail, the stored one is answered with the warning
  // RENAME_CONVERGENCE_FAILED. Nothing else of the mapping changes.
  AnonymizeAnswer anonymized(const std::string& document_id);

  // The same result with its replacements, for exports.
  StoredResultAnswer stored_result(const std::string& document_id);

  // The project's mapping; an empty one when it has none.
  std::variant<ProjectMapping, security::KeyProblem> project_mapping(const std::string& project_id);
  // The same without a copy, for readers that only look things up.
  std::variant<std::shared_ptr<const ProjectMapping>, security::KeyProblem> shared_project_mapping(
      const std::string& project_id);
  // Drops every mapping's opened copy held in memory; for when mappings were
  // destroyed or deleted outside this service.
  void forget_opened_mappings() { store_.forget_opened_mappings(); }
  // Entries of the project's mapping, read without the key.
  std::int64_t mapping_entry_count(const std::string& project_id);

  // Drops the document's stored result, such as when its text is purged.
  void forget_result(const std::string& document_id);

  LabelOverrideStore& label_overrides() { return overrides_; }

 private:
  AnonymizeAnswer anonymize_once(const std::string& document_id, const SelectionOptions& options,
                                 bool mark_replaced_places);
  // The stored result of the document, brought up to date with today's
  // labels where it can be (see anonymized).
  AnonymizeAnswer current_result(const std::string& document_id, const SourceDocument& document,
                                 const std::vector<SourceDetection>& detections);

  DocumentSource& documents_;
  AnonymizationStore store_;
  LabelOverrideStore overrides_;
  // One anonymization at a time: each reads and rewrites its project's mapping.
  std::mutex mutex_;
};

}  // namespace veskor::backend::anonymization
