#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>

// Takes the text out of a PDF page's content while keeping its pictures and
// drawings: every text-showing operator goes (with its string), the rest of
// the stream stays as it was.
namespace veskor::backend::exporting {

// What stripping a page found.
struct StrippedText {
  std::string content;          // the page's content without its text
  int visible_runs = 0;         // text shown with a painting render mode
  int invisible_runs = 0;       // text shown with render mode 3 (a text layer over a scan)
  bool clipped_by_text = false; // text used as a clipping path: not kept without its glyphs
};

// Strips the text from the page's content streams, from the form XObjects
// it draws (each copied for this page, so other pages drawing one keep
// theirs) and from its annotations' appearances. Strings in marked-content
// properties (alternate and actual text) are emptied. The page's own
// /Contents is not replaced: the caller wraps the answer with what it draws
// on top. Throws (qpdf's exceptions, std::runtime_error) on content it
// cannot read.
StrippedText strip_page_text(QPDF& pdf, QPDFPageObjectHelper& page);

}  // namespace veskor::backend::exporting
