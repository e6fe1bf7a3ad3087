#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <vector>

#include "export/pdf/font_metrics.hpp"
#include "export/pdf/page_words.hpp"
#include "export/pdf/word_replacement.hpp"

namespace veskor::backend::exporting {

// Edits the page's content in place for its values: their glyphs go, each
// placeholder is drawn in the room they leave, everything else stays as it
// was. False, with the page untouched, when its glyphs cannot all be placed
// or a value's cannot be found; throws only what qpdf throws on writing.
// `fonts` serves every page of the document: each font is measured once.
// `layout_kept` turns false where a placeholder had to be condensed past
// the usual floor to stay clear of the glyphs around it.
bool edit_page_values(QPDF& pdf, QPDFPageObjectHelper& page, const PageWords& words,
                      const std::vector<ValuePlace>& values, FontCache& fonts, bool& layout_kept);

}  // namespace veskor::backend::exporting
