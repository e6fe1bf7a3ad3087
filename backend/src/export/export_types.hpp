#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::exporting {

// One replaced span of the document text: the original surface, the
// placeholder that took its place and where it stood (UTF-16 code units of
// the document text, end exclusive).
struct Replacement {
  std::string original;
  std::string placeholder;
  std::size_t start = 0;
  std::size_t end = 0;
  std::string pii_type = {};  // such as "PERSON"
};

// Everything an export is made from: the file as uploaded, the text that was
// extracted from it, the anonymized text and the replacements between them.
// The views must outlive every call that is given the source.
struct ExportSource {
  std::string_view original_bytes;
  std::string filename;
  std::string mime_type;
  std::string_view document_text;
  std::string_view anonymized_text;
  std::vector<Replacement> replacements;
  // The original values of the document's confirmed findings, replaced or
  // not (a type switched off); the check of an export looks for them beside
  // the replacements' own.
  std::vector<std::string> confirmed_originals = {};
  // Those of them that name a person: the parts of their names are looked
  // for in link targets too.
  std::vector<std::string> confirmed_people = {};
};

// The file an export made, with what the user should be told about it.
// Each page's text of a PDF the export wrote, as the document's extraction
// reads it, read by the export as it looked for values left on its pages;
// with the digest of the bytes read, so that a reader of the file takes the
// texts only while the file is the one they were read from.
struct PdfPagesRead {
  std::string digest;
  std::vector<std::string> texts;
};

struct ExportedFile {
  std::string bytes;
  std::string content_type;
  bool layout_adjusted = false;   // the layout was set anew (PDF)
  int attachments_replaced = 0;   // e-mail attachments swapped for placeholder files
  // Conditions met while writing (such as text that could not be placed by
  // position); they make the export unverified.
  std::vector<std::string> warning_codes;
  // Parts of the file that could not be processed at all; named to the user.
  std::vector<std::string> unresolved_surfaces;
  // A PDF's pages as the export read them last (see PdfPagesRead).
  std::optional<PdfPagesRead> pages_read;
};

// A writer that cannot make a file from its input (damaged original, a
// library refusing); `code` is an upper-case error code for the answer.
class ExportFailure : public std::runtime_error {
 public:
  ExportFailure(std::string code, const std::string& detail)
      : std::runtime_error(detail), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

inline constexpr const char* kExportFailed = "EXPORT_FAILED";

// Warning codes of writers and of the quality check.
inline constexpr const char* kWarnTextMapMismatch = "EXPORT_TEXT_MAP_MISMATCH";
inline constexpr const char* kWarnReplacementUnplaced = "EXPORT_REPLACEMENT_UNPLACED";
inline constexpr const char* kWarnSurfaceRemains = "EXPORT_SURFACE_REMAINS";
inline constexpr const char* kWarnReextractionFailed = "EXPORT_REEXTRACTION_FAILED";
inline constexpr const char* kWarnTextDiffers = "EXPORT_TEXT_DIFFERS";
inline constexpr const char* kWarnEmbeddedContent = "EXPORT_EMBEDDED_CONTENT_UNVERIFIED";

}  // namespace veskor::backend::exporting
