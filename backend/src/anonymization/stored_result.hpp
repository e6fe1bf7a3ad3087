#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "security/storage_key_service.hpp"

namespace veskor::backend::anonymization {

// One replaced span of a document's text. Offsets index the document text as
// stored (not the anonymized text), end exclusive: `start`/`end` in UTF-16
// code units as the web page counts, `byte_start`/`byte_end` in bytes of the
// UTF-8 text the backend holds. Replacements never overlap and come sorted by
// start.
struct Replacement {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t byte_start = 0;
  std::size_t byte_end = 0;
  std::string original_text;  // the document's own characters in the span
  std::string placeholder;    // such as "[PERSON_1]"
  std::string pii_type;
};

// The stored anonymization of one document, as it still matches the
// document's detections.
struct StoredResult {
  std::string document_id;
  std::string project_id;
  std::string anonymized_text;
  std::vector<Replacement> replacements;
};

// Why there is no usable stored result.
enum class ResultProblem {
  DocumentNotFound,  // no such document
  NotAnonymized,     // the document was never anonymized (or its result was dropped)
  Stale,             // detections changed since the last anonymization
};

// A stored result, or why there is none: a ResultProblem, or a storage-key
// problem (KEY_RECOVERY_REQUIRED and the like) when sealed data cannot be read.
using StoredResultAnswer = std::variant<StoredResult, ResultProblem, security::KeyProblem>;

}  // namespace veskor::backend::anonymization
