/*
 * Declares a DocumentSource that holds references to a DocumentStore and a DetectionStore and
 * forwards each override to them. It owns neither store, so both must outlive it.
 */
#pragma once

#include "anonymization/document_source.hpp"
#include "documents/detection_store.hpp"
#include "documents/document_store.hpp"

namespace veskor::backend::anonymization {

// The documents and detections of the document and detection stores.
class StoreDocumentSource final : public DocumentSource {
 public:
  StoreDocumentSource(documents::DocumentStore& documents, documents::DetectionStore& detections)
      : documents_(documents), detections_(detections) {}

  // Answers no document when none exists and also when it was purged; a sealing failure answers
  // its key problem instead.
  DocumentLookup document(const std::string& document_id) override;
  std::variant<std::vector<SourceDetection>, security::KeyProblem> detections(
      const std::string& document_id) override;
  void mark_anonymized(const std::string& document_id, const std::vector<std::string>& people) override;
  std::size_t add_replaced_places(const std::string& document_id,
                                  const std::vector<SourceDetection>& places) override;

 private:
  documents::DocumentStore& documents_;
  documents::DetectionStore& detections_;
};

}  // namespace veskor::backend::anonymization
