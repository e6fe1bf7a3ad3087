/*
 * Swaps a page's values for placeholders in its content. Each value's character boxes are turned
 * into user-space boxes, the page's glyphs are read, and the edits are planned. A plan is applied
 * only when it is complete, so every refusal comes before the page changes.
 */
#include "export/pdf/text_edit.hpp"

#include <algorithm>

#include "export/pdf/content_edit.hpp"
#include "export/pdf/glyph_boxes.hpp"
#include "export/pdf/glyph_removal.hpp"
#include "export/pdf/page_space.hpp"

namespace veskor::backend::exporting {
namespace {

// The converted corners may come out swapped, so the box takes their min and max: corners (50,700)
// and (10,690) give a box from 10,690 to 50,700.
PdfBox user_box(const PageWords& page, const CharBox& c) {
  const PdfPoint a = user_point(page, c.left, c.top);
  const PdfPoint b = user_point(page, c.right, c.bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

bool edit_page_values(QPDF& pdf, QPDFPageObjectHelper& page, const PageWords& words,
                      const std::vector<ValuePlace>& values, FontCache& fonts, bool& layout_kept) {
  layout_kept = true;
  std::vector<ValueBoxes> boxes;
  for (const ValuePlace& value : values) {
    // A value with no characters cannot be found, so the whole page is refused before its glyphs
    // are read.
    if (value.chars.empty()) return false;
    ValueBoxes v;
    v.placeholder = value.placeholder;
    for (const CharBox& c : value.chars) v.chars.push_back(user_box(words, c));
    if (value.glued_before) v.glued_before = user_box(words, *value.glued_before);
    if (value.glued_after) v.glued_after = user_box(words, *value.glued_after);
    boxes.push_back(std::move(v));
  }
  std::optional<PageEdits> edits;
  try {
    const PageGlyphs glyphs = page_glyphs(page, fonts);
    if (!glyphs.placeable) return false;
    edits = plan_page_edits(glyphs, boxes, layout_kept);
  } catch (const std::exception&) {
    return false;
  }
  if (!edits) return false;
  apply_page_edits(pdf, page, *edits, fonts);
  return true;
}

}  // namespace veskor::backend::exporting
