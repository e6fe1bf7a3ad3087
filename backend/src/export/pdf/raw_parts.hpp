#pragma once

#include <string_view>

#include "export/raw_parts.hpp"

namespace veskor::backend::exporting {

// Every text an exported PDF carries, read from every object qpdf knows in
// it, strings decoded (hex and escapes undone, text strings as UTF-8) and
// streams decoded within the file's decode budget:
// - "page N": the strings its content streams, the forms and annotation
//   appearances it draws show (content operators and numbers are no text);
// - "page N" again: the strings of its annotations (link targets also
//   percent-decoded);
// - "PDF properties": document information and metadata;
// - "PDF drawings": the strings every other stream of content operators
//   shows (a form or pattern reached through another key, PostScript, glyph
//   procedures);
// - "PDF objects": every other object's strings, the names made from text
//   (destinations, names that need escapes) and every other stream
//   (scripts, embedded files, form data, streams of unknown use), as they
//   stand and as strings.
// All but the page contents and drawings are searched for every part of a
// person's name too. Pictures are listed as "page N picture M" (each once)
// or, when no page draws them, "PDF object N picture". A stream that cannot
// be decoded is named "PDF object N"; once the budget is spent, "PDF
// streams (too large to check)". Font programs are decoded but not
// searched: they hold glyph outlines and the font's own names.
void read_pdf_objects(std::string_view bytes, RawParts& out);

}  // namespace veskor::backend::exporting
