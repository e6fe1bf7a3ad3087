#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "anonymization/anonymization_service.hpp"
#include "deanonymization/text_restore.hpp"
#include "documents/document_store.hpp"
#include "extraction/extracted_document.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::deanonymization {

// A text with the project's placeholders put back.
struct RestoredText {
  std::string restored_text;
  std::int64_t replacements_made = 0;
  std::vector<std::string> unmatched_placeholders;
  // The text is a reviewed document's current anonymized result; the
  // document's own text came back byte for byte.
  bool exact_restore = false;
  // Every placeholder of the input the restore recognised, in any form.
  std::vector<PlaceholderSpan> placeholder_spans;
};

// The restored file offered for download.
struct RestoredFile {
  std::string bytes;
  std::string mime_type;
  std::string filename;
  std::string format;  // extension without the dot
};

// A condition of a file restore the user is told about.
struct RestoreWarning {
  std::string code;
  std::string message;
  std::map<std::string, std::string> params;
};

struct RestoredFileAnswer {
  std::string input_text;  // the text read from the file
  RestoredText text;
  std::optional<RestoredFile> download;
  std::vector<RestoreWarning> warnings;
};

// Puts original values back into text and files that came back from a
// language model, from the project's mapping. Nothing of a restore is
// stored: the answer lives in memory only.
class DeanonymizationService {
 public:
  DeanonymizationService(documents::DocumentStore& documents, anonymization::AnonymizationService& anonymization)
      : documents_(documents), anonymization_(anonymization) {}

  // The project's placeholders and their originals (empty without a mapping).
  std::variant<RestoreTable, security::KeyProblem> table(const std::string& project_id);

  std::variant<RestoredText, security::KeyProblem> restore_text(const std::string& project_id,
                                                                std::string_view text);

  // The file is read like an upload; an unreadable one answers the
  // extraction's error.
  using FileAnswer = std::variant<RestoredFileAnswer, extraction::ExtractionError, security::KeyProblem>;
  FileAnswer restore_file(const std::string& project_id, std::string_view bytes, std::string_view filename,
                          std::string_view content_type);

 private:
  documents::DocumentStore& documents_;
  anonymization::AnonymizationService& anonymization_;
};

}  // namespace veskor::backend::deanonymization
