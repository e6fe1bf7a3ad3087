#pragma once

#include "export/pdf/page_words.hpp"
#include "export/pdf/pdf_matrix.hpp"

// Between the space poppler places a page's words in (the page as shown,
// y up from its lower left corner once turned) and the page's default user
// space.
namespace veskor::backend::exporting {

// Carries the shown page (its /Rotate applied, y up) onto default user space.
inline PdfMatrix shown_to_user(const PageWords& page) {
  const double x0 = page.crop_left, y0 = page.crop_bottom, w = page.crop_width, h = page.crop_height;
  switch (page.quarter_turns) {
    case 1: return {0, 1, -1, 0, x0 + w, y0};
    case 2: return {-1, 0, 0, -1, x0 + w, y0 + h};
    case 3: return {0, -1, 1, 0, x0, y0 + h};
    default: return {1, 0, 0, 1, x0, y0};
  }
}

// A point as poppler gives it (from the shown page's top left, y down) in
// default user space.
inline PdfPoint user_point(const PageWords& page, double x, double y_down) {
  return shown_to_user(page).apply(x, page.display_height() - y_down);
}

}  // namespace veskor::backend::exporting
