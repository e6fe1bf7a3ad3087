#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "security/storage_key_service.hpp"

namespace veskor::backend::anonymization {

// What the anonymization reads of a stored document.
struct SourceDocument {
  std::string id;
  std::string project_id;
  std::string text;  // UTF-8, opened
};

// What the anonymization reads of a stored detection. Offsets in UTF-16 code
// units of the document text, end exclusive.
struct SourceDetection {
  std::string id;
  std::size_t start = 0;
  std::size_t end = 0;
  std::string pii_type;
  std::string status;  // "pending", "confirmed" or "rejected"
  double confidence = 0.0;
  std::optional<std::string> custom_label;  // only meaningful for OTHER
  // Not a detection of its own: another place of an applied finding's
  // surface, which the anonymizer covers as well.
  bool repeated = false;
  std::string source;  // what found it ("manual" for a mark by hand)
};

struct DocumentLookup {
  std::optional<SourceDocument> document;       // nothing: no such document (or purged)
  std::optional<security::KeyProblem> problem;  // its text cannot be opened
};

// The documents and detections the anonymization works on. The real one sits
// on the document and detection stores; tests use one in memory.
class DocumentSource {
 public:
  virtual ~DocumentSource() = default;
  virtual DocumentLookup document(const std::string& document_id) = 0;
  virtual std::variant<std::vector<SourceDetection>, security::KeyProblem> detections(
      const std::string& document_id) = 0;
  // Records that the document now has an anonymized result, which replaced
  // `people` (the surfaces of the PERSON findings it applied): the project
  // learns them as people the user kept.
  virtual void mark_anonymized(const std::string& document_id, const std::vector<std::string>& people) = 0;
  // Stores the places an anonymization replaced that no finding marked
  // (other places of an applied finding's value) as findings of their own,
  // so the review shows a mark for every replacement. Answers how many it
  // stored: a place a finding came to overlap meanwhile is left out.
  virtual std::size_t add_replaced_places(const std::string& document_id,
                                          const std::vector<SourceDetection>& places) = 0;
};

}  // namespace veskor::backend::anonymization
