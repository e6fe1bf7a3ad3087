#pragma once

#include <string>
#include <vector>

#include "export/export_format.hpp"
#include "export/export_types.hpp"

namespace veskor::backend::exporting {

inline constexpr const char* kQualityVerified = "verified";
inline constexpr const char* kQualityUnverified = "unverified";

// The verdict on an exported file.
struct ExportQuality {
  std::string status;  // kQualityVerified or kQualityUnverified
  std::vector<std::string> warning_codes;
  // The parts of the file where an original surface was found, or that
  // could not be looked into (never the surfaces themselves).
  std::vector<std::string> unresolved_surfaces;

  bool verified() const { return status == kQualityVerified; }
};

// Reads the exported file again, with the same text extraction as an upload
// and the readers of the parts extraction leaves out, and looks for the
// original surface of every replacement (case and white space folded, whole
// words). The document text may keep a surface as often as the anonymized
// text does (an occurrence the user rejected); anywhere else none may remain.
// Verified only when nothing remains and every part could be read.
ExportQuality check_export(const ExportSource& source, ExportFormat format, const ExportedFile& file);

}  // namespace veskor::backend::exporting
