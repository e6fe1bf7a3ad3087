#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/pdf/glyph_boxes.hpp"
#include "export/pdf/placeholder_text.hpp"

// Which glyphs of a page go for its replaced values, and where each
// placeholder is drawn: the glyphs poppler's character boxes of a value
// fall on, and every glyph between them on their line; the placeholder in
// the room they leave on the line the value begins on.
namespace veskor::backend::exporting {

// A box in the page's default user space.
struct PdfBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A replaced value: its characters' boxes in logical order.
struct ValueBoxes {
  std::string placeholder;
  std::vector<PdfBox> chars;
  // A neighbour the text glues the value to: the value stands only where
  // the page draws it from another stream than the value's own glyphs.
  std::optional<PdfBox> glued_before, glued_after;
};

// A placeholder drawn in a text-showing operator's place, where the
// value's first glyph stood in it: in that operator's stream and state.
struct PlaceholderSpot {
  PlaceholderRun run;
  PdfMatrix text_matrix;  // where it starts, in the stream's text space
  double size = 0;
  double scale = 1;       // horizontal scaling (1 = 100 %), fitted to the room
  std::string font_token; // the value's font in the stream, when the run is in it
  std::size_t glyph = 0;  // shown where this glyph of the operator was, in the content's order
};

struct StreamEdits {
  std::map<std::size_t, std::set<std::size_t>> removed;     // operator -> its glyphs that go
  std::map<std::size_t, std::vector<PlaceholderSpot>> spots; // operator -> placeholders in it
};

using PageEdits = std::map<QPDFObjGen, StreamEdits>;

// Nothing when a value's glyphs cannot be found or edited in place (no
// glyph under a character, written vertically, used as a clipping path).
// A placeholder never runs into another glyph: where it does not fit its
// room even at the smallest size and on two baselines, it is condensed
// further and `layout_kept` turns false.
std::optional<PageEdits> plan_page_edits(const PageGlyphs& page, const std::vector<ValueBoxes>& values,
                                         bool& layout_kept);

}  // namespace veskor::backend::exporting
