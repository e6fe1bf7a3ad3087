#include "anonymization/store_document_source.hpp"

#include <algorithm>

namespace veskor::backend::anonymization {

DocumentLookup StoreDocumentSource::document(const std::string& document_id) {
  try {
    std::optional<documents::Document> found = documents_.get(document_id);
    if (!found || found->status == documents::kStatusPurged) return {};
    return {SourceDocument{found->id, found->project_id, std::move(found->text)}, std::nullopt};
  } catch (const documents::SealingError& e) {
    return {std::nullopt, e.problem()};
  }
}

std::variant<std::vector<SourceDetection>, security::KeyProblem> StoreDocumentSource::detections(
    const std::string& document_id) {
  try {
    std::vector<SourceDetection> answer;
    for (const documents::StoredDetection& stored : detections_.list(document_id)) {
      answer.push_back(SourceDetection{
          stored.id, static_cast<std::size_t>(std::max<std::int64_t>(0, stored.start)),
          static_cast<std::size_t>(std::max<std::int64_t>(0, stored.end)), stored.pii_type,
          stored.status, stored.confidence, stored.custom_label});
    }
    return answer;
  } catch (const documents::SealingError& e) {
    return e.problem();
  }
}

void StoreDocumentSource::mark_anonymized(const std::string& document_id) {
  documents_.set_status(document_id, documents::kStatusAnonymized);
}

}  // namespace veskor::backend::anonymization
