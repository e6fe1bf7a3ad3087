#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veskor::backend::extraction {

// A condition of the extraction the user should know about (pages without
// text, a truncated sheet, an attachment that was not read).
struct ExtractionWarning {
  std::string code;
  std::string message;
  std::map<std::string, std::string> params;
};

// The text of an uploaded file and what is known about how it was read.
struct ExtractedDocument {
  std::string text;  // UTF-8
  std::string mime_type;
  std::optional<int> page_count;
  std::vector<ExtractionWarning> warnings;
  std::string extraction_method;
};

// Why a file could not be read: an upper-case code, a text for people and the
// interpolation values that belong to the code (such as max_pages).
struct ExtractionError {
  std::string code;
  std::string detail;
  std::map<std::string, std::string> context;
};

inline constexpr const char* kUnsupportedFileType = "UNSUPPORTED_FILE_TYPE";
inline constexpr const char* kExtractionFailed = "EXTRACTION_FAILED";
inline constexpr const char* kPasswordProtected = "PASSWORD_PROTECTED";
inline constexpr const char* kScannedDocument = "SCANNED_DOCUMENT";
inline constexpr const char* kDocumentTooLarge = "DOCUMENT_TOO_LARGE";
inline constexpr const char* kDocumentTextTooLong = "DOCUMENT_TEXT_TOO_LONG";

// Either a document or an error, never both.
class ExtractionResult {
 public:
  static ExtractionResult ok(ExtractedDocument document) {
    ExtractionResult r;
    r.document_ = std::move(document);
    return r;
  }
  static ExtractionResult fail(std::string code, std::string detail,
                               std::map<std::string, std::string> context = {}) {
    ExtractionResult r;
    r.error_ = ExtractionError{std::move(code), std::move(detail), std::move(context)};
    return r;
  }

  bool ok() const { return document_.has_value(); }
  const ExtractedDocument& document() const { return *document_; }
  ExtractedDocument& document() { return *document_; }
  const ExtractionError& error() const { return *error_; }

 private:
  ExtractionResult() = default;
  std::optional<ExtractedDocument> document_;
  std::optional<ExtractionError> error_;
};

// Ceilings that keep a hostile file from exhausting memory or time.
struct ExtractionLimits {
  std::size_t max_input_bytes = 200u * 1024 * 1024;
  // Archives (DOCX, ODT, XLSX): uncompressed bytes over all entries read, and
  // the number of entries the central directory may list.
  std::size_t max_uncompressed_bytes = 256u * 1024 * 1024;
  std::size_t max_archive_entries = 10000;
  int max_pdf_pages = 2000;
  // Counted in UTF-16 code units, as the page counts characters.
  std::size_t max_text_chars = 5'000'000;
  std::size_t max_spreadsheet_cells = 1'000'000;
};

// The most UTF-8 bytes a text within max_text_chars can take (a UTF-16 unit
// is at most three bytes); readers that can multiply their input stop there.
inline std::size_t max_text_bytes(const ExtractionLimits& limits) { return limits.max_text_chars * 3; }

inline ExtractionResult text_too_long() {
  return ExtractionResult::fail(kDocumentTextTooLong, "The document contains more text than can be processed.");
}

}  // namespace veskor::backend::extraction
