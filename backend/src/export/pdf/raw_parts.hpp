#pragma once

#include <string_view>

#include "export/raw_parts.hpp"

namespace veskor::backend::exporting {

// Every text an exported PDF carries, read from every object qpdf knows in
// it, strings decoded (hex and escapes undone, text strings as UTF-8) and
// streams decoded within the file's decode budget:
// - "page N": its content streams, the forms and annotation appearances it
//   draws, as they stand (comments and bare words included), by the strings
//   they show, and by those strings read through the fonts that show them
//   (two-byte codes, /Differences, ToUnicode; on the page or off it), runs of
//   shows of a glyph or two also read on as one across text objects (text
//   set glyph by glyph);
// - "page N" again: the strings and names of its annotations (link targets
//   also percent-decoded), the names and comments of its content;
// - "PDF properties": document information and metadata;
// - "PDF drawings": every other stream of content operators (a form or
//   pattern reached through another key, PostScript, glyph procedures),
//   read as page content is;
// - "PDF objects": every other object's strings and names and every other
//   stream (scripts, embedded files, form data, streams of unknown use), as
//   they stand, as strings and as UTF-16;
// - "PDF object N (font program)": the names a font program carries (its
//   name table, its strings).
// Every name and every dictionary key is read: those of a document's own
// (resources, tags, destinations, on-states, maps of names) with the rest
// of their part; names under PDF's vocabulary keys (a font's name) and
// keys of other dictionaries, but PDF's own words ("/Lang"), as a part of
// their own searched for whole values only. All but the page contents and
// drawings are searched for every part of a person's name too. Each part
// is also read with invisible characters, language escapes and markup
// between letters taken out. Pictures are listed as "page N picture M"
// (each once) or, when no page draws them, "PDF object N picture". A
// stream that cannot be decoded is named "PDF object N"; once the budget
// is spent, "PDF streams (too large to check)".
void read_pdf_objects(std::string_view bytes, RawParts& out);

}  // namespace veskor::backend::exporting
