#pragma once

#include <string_view>
#include <vector>

#include "deanonymization/deanonymization_service.hpp"
#include "extraction/extracted_document.hpp"

namespace veskor::backend::deanonymization {

// A placeholder of the extracted text and the value that goes in its place
// (byte offsets of the extracted text, end exclusive).
struct FileSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view original;
};

// What a restored file is made from.
struct FileRestoreInput {
  std::string_view bytes;  // the file as uploaded
  std::string_view filename;
  const extraction::ExtractedDocument* extracted = nullptr;
  std::string_view restored_text;
  std::vector<FileSpan> spans;  // in text order
};

// The restored file in the uploaded file's own format where the export
// writes that format faithfully (the placeholders replaced inside the file),
// a new PDF for a PDF, or nothing when no file can be made; the warnings
// say what the user should know.
std::optional<RestoredFile> restore_file_format(const FileRestoreInput& input, std::vector<RestoreWarning>& warnings);

}  // namespace veskor::backend::deanonymization
