#pragma once

#include <string_view>

namespace veskor::backend::exporting {

// The page a PDF export is set on, in points.
struct PageGeometry {
  double width = 595.276;  // A4
  double height = 841.890;
  double margin_left = 56.693;  // 2 cm
  double margin_right = 56.693;
  double margin_top = 56.693;
  double margin_bottom = 56.693;
};

// The first page's size of a source PDF and the margins its text keeps on
// its first pages, as poppler reports them; A4 with 2 cm margins for what
// is no readable PDF or reports nothing usable.
PageGeometry page_geometry_of_pdf(std::string_view pdf);

}  // namespace veskor::backend::exporting
