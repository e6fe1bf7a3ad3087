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

// Reads the exported file again, with the same text extraction as an upload,
// the readers of the parts extraction leaves out, and a raw reading of every
// text the file carries (package parts, MIME parts and headers, properties),
// and looks for the original value of every replacement and every confirmed
// finding (case and white space folded, whole words, placeholders not
// searched). Verified only when no such value occurs anywhere, every part
// could be read and a package carries no picture (a picture, such as a page
// thumbnail, may show what no reader sees); otherwise the parts where one was
// found, and every picture, are named.
ExportQuality check_export(const ExportSource& source, ExportFormat format, const ExportedFile& file);

}  // namespace veskor::backend::exporting
