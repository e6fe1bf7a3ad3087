#pragma once

#include <string_view>
#include <vector>

#include "export/export_types.hpp"
#include "export/package_parts.hpp"

namespace veskor::backend::exporting {

// The e-mail with the replacements made: From, To, Cc, Subject, Date and the
// body text by position; every other header and text part by searching the
// surfaces; each attachment (which was never read, so never reviewed)
// replaced by a small placeholder text file. Throws ExportFailure.
ExportedFile write_eml(const ExportSource& source);

// An Outlook message exported as e-mail: a new message made from the
// anonymized text (its header lines and body); the message's attachments are
// replaced by placeholder files. Throws ExportFailure.
ExportedFile write_eml_from_msg(const ExportSource& source);

// Everything of a message outside what text extraction reads: the other
// headers, the other text parts, attachment names.
std::vector<PartText> eml_text_outside_body(std::string_view bytes);

}  // namespace veskor::backend::exporting
