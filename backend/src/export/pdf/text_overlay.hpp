#pragma once

#include <string>
#include <vector>

#include "export/pdf/word_replacement.hpp"

namespace veskor::backend::exporting {

// A page's text to draw anew, in the page's display space.
struct OverlayPage {
  double width = 0, height = 0;
  std::vector<PlacedWord> words;
  // The page's own text was never painted (a text layer over a scan): the
  // words are drawn all but transparent, still there to select and search.
  bool invisible = false;
};

// One PDF page per OverlayPage, each of its size, with its words drawn where
// they stood: a kept word stretched over its old box, a replaced one at its
// natural width (the words after it on its line move along when it is
// longer). DejaVu Sans with fontconfig's fallbacks. Throws ExportFailure.
std::string draw_overlay_pages(const std::vector<OverlayPage>& pages);

}  // namespace veskor::backend::exporting
