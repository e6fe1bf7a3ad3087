#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "export/pdf/font_metrics.hpp"
#include "export/pdf/glyph_removal.hpp"

// Carries a page's planned edits into its content: each text-showing
// operator that loses glyphs is written anew as a TJ whose kept strings
// stay where they were (the removed glyphs' advance becomes a displacement),
// each placeholder is shown after its operator with the text state set back
// afterwards; every other operator stays as it was written. Forms and
// appearances that change are copied for this page, so other pages drawing
// them keep theirs.
namespace veskor::backend::exporting {

// Throws (qpdf's exceptions) on content it cannot read; the caller has
// checked the page with page_glyphs() before.
void apply_page_edits(QPDF& pdf, QPDFPageObjectHelper& page, const PageEdits& edits, FontCache& fonts);

}  // namespace veskor::backend::exporting
