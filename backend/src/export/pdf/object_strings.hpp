#pragma once

#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

#include "export/original_values.hpp"
#include "export/text_spans.hpp"

// The text a PDF carries outside its pages' content: document information,
// metadata, outlines, link targets, annotations, form fields, names,
// scripts, embedded files.
namespace veskor::backend::exporting {

// Rewrites it all in place: every string of every object has each surface
// replaced by its placeholder (in link targets also its percent-encoded
// form), and is emptied where a value still stands in it; every stream that
// holds text but no page content (metadata, scripts, form data) likewise,
// as decoded text. Embedded files are emptied: what they hold cannot be
// checked. Answers what was left out, to name to the user.
std::vector<std::string> rewrite_object_strings(QPDF& pdf, const std::vector<SurfaceReplacement>& surfaces,
                                                const OriginalValues& values);

// Whether a stream is a page's drawing (content, form, pattern, glyph
// procedure, appearance), a picture, a font or the file's own structure
// rather than text of its own. `drawings` holds the objects already known
// to be drawings (page contents, glyph procedures).
bool is_drawing_or_binary(QPDFObjectHandle stream);

}  // namespace veskor::backend::exporting
