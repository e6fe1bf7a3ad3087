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
  // Parts that hold another file (an embedded object, a compressed or
  // encrypted stream) the check cannot read into: each is named to the user.
  std::vector<std::string> embedded;
};

// - DOCX, ODT, XLSX: every entry of the package. Its name (with the names
//   of the others, as "package entry names"); an XML part's text (with the
//   runs of a paragraph joined), every attribute value (style and font names
//   included) and its comments and processing instructions; any other text
//   entry as it stands; a binary entry's bytes as they stand and read as
//   UTF-16 of either order. Pictures are listed by name, entries that hold
//   another file (a compound or zip file, compressed or PDF data) as
//   embedded. Of a word-processing document, the text of every part that
//   text extraction does not read (definitions, properties, custom XML, ...)
//   and every name and attribute are searched for the parts of people's
//   names too: the user never reviewed them.
// - EML: the headers of the message and of every part (decoded and as they
//   stand), and the decoded content of every text-like part, nested
//   messages included; HTML also as its readable text and with its
//   escapes undone; the parameters of every part's content type and
//   disposition with their pieces joined and decoded (RFC 2231), searched
//   for the parts of people's names too. Any other part's content as it
//   stands; a picture is listed, a part of another kind named as embedded.
// - RTF: the file's bytes (its hidden destinations included).
// - TXT, CSV: nothing beyond what text extraction reads (the whole file).
// - PDF: its objects' strings and text streams, each page's content, and
//   its pictures listed by page (pdf/raw_parts.hpp).
RawParts raw_text_parts(ExportFormat format, std::string_view bytes);

}  // namespace veskor::backend::exporting
