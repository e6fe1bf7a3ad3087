#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/export_format.hpp"
#include "export/package_parts.hpp"

// Every piece of text an exported file carries, read from its raw structure
// rather than through text extraction: the check of an export looks for
// original values in them.
namespace veskor::backend::exporting {

struct RawParts {
  std::vector<PartText> parts;
  // Parts that hold text but could not be read (named to the user).
  std::vector<std::string> unreadable;
  // Pictures of a package (page thumbnails included): the check cannot read
  // what they show, so each is named to the user.
  std::vector<std::string> pictures;
};

// - DOCX, ODT, XLSX: every XML part of the package (its text, with the runs
//   of a paragraph joined, and every attribute value) and every other text
//   entry as it stands; pictures are listed by name; other binary entries
//   (embedded objects) are left to the writers' own check.
// - EML: the headers of the message and of every part (decoded and as they
//   stand), and the decoded content of every text-like part, nested
//   messages included; HTML also as its readable text and with its
//   escapes undone.
// - RTF: the file's bytes (its hidden destinations included).
// - TXT, CSV: nothing beyond what text extraction reads (the whole file).
// - PDF: its objects' strings and text streams, each page's content, and
//   its pictures listed by page (pdf/raw_parts.hpp).
RawParts raw_text_parts(ExportFormat format, std::string_view bytes);

}  // namespace veskor::backend::exporting
