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
// byte the file carries (every package entry and its name, every MIME part,
// header and parameter, properties; raw_parts.hpp), and looks for the
// original value of every replacement and every confirmed finding in every
// form it decodes to (case and white space folded, invisible characters and
// markup taken out, whole words, placeholders not searched). Verified only
// when no such value occurs anywhere, every part could be read and the file
// carries no picture or embedded file (a picture, such as a page thumbnail,
// may show what no reader sees); otherwise the parts where one was found,
// and every picture and embedded file, are named.
ExportQuality check_export(const ExportSource& source, ExportFormat format, const ExportedFile& file);

}  // namespace veskor::backend::exporting
