/*
 * Adapts the document and detection stores to the anonymizer's DocumentSource. Reads turn stored
 * records into SourceDocument and SourceDetection values, converting signed stored offsets into
 * sizes. Writes store the places a result replaced and mark the document anonymized. A
 * documents::SealingError during a read becomes the storage-key problem it carries, while a
 * failing write is logged and passed over.
 */
#include "anonymization/store_document_source.hpp"

#include <algorithm>

#include "log.hpp"

namespace veskor::backend::anonymization {

// A missing document and a purged one both answer the empty lookup, so a purged document reads
// exactly like one that never existed.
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
      // Negative stored offsets are clamped to 0 before the cast, so a start of -3 becomes 0
      // instead of wrapping to a huge size_t.
      answer.push_back(SourceDetection{
          stored.id, static_cast<std::size_t>(std::max<std::int64_t>(0, stored.start)),
          static_cast<std::size_t>(std::max<std::int64_t>(0, stored.end)), stored.pii_type,
          stored.status, stored.confidence, stored.custom_label, false, stored.source});
    }
    return answer;
  } catch (const documents::SealingError& e) {
    return e.problem();
  }
}

std::size_t StoreDocumentSource::add_replaced_places(const std::string& document_id,
                                                    const std::vector<SourceDetection>& places) {
  std::vector<documents::CarriedPlace> carried;
  for (const SourceDetection& place : places) {
    carried.push_back({static_cast<std::int64_t>(place.start), static_cast<std::int64_t>(place.end), place.pii_type,
                       place.custom_label, place.status, place.confidence, place.source});
  }
  try {
    // The answer is the count add_places reports; when sealing fails, the failure is logged and 0
    // is answered.
    return detections_.add_places(document_id, carried);
  } catch (const documents::SealingError&) {
    log_line("the places an anonymization replaced could not be stored as findings");
    return 0;
  }
}

void StoreDocumentSource::mark_anonymized(const std::string& document_id, const std::vector<std::string>& people) {
  // Only keep_applied is guarded, so a sealing failure while keeping the people still leaves the
  // document marked anonymized.
  documents_.set_status(document_id, documents::kStatusAnonymized);
  try {
    detections_.keep_applied(document_id, people);
  } catch (const documents::SealingError&) {
    // The result stands; the project learns these people at its next change.
    log_line("the people an anonymization applied could not be kept");
  }
}

}  // namespace veskor::backend::anonymization
