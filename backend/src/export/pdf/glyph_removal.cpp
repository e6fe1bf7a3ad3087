#include "export/pdf/glyph_removal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veskor::backend::exporting {
namespace {

// How far a placeholder shorter than its value is widened at most.
constexpr double kMaxStretch = 2.5;

// The glyph whose middle lies nearest the character box's middle, when it
// lies inside the box's reach.
const PageGlyph* glyph_under(const PageGlyphs& page, const PdfBox& box) {
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  const double reach = 0.75 * std::max(std::fabs(box.x1 - box.x0), std::fabs(box.y1 - box.y0)) + 0.5;
  const PageGlyph* best = nullptr;
  double best_distance = std::numeric_limits<double>::max();
  for (const PageGlyph& g : page.glyphs) {
    const double d = std::hypot(g.centre.x - cx, g.centre.y - cy);
    if (d < best_distance && g.size != 0) {
      best_distance = d;
      best = &g;
    }
  }
  return best_distance <= reach ? best : nullptr;
}

// A line of a value: its first glyph and the span its glyphs take along
// that glyph's baseline, in its text space.
struct ValueLine {
  const PageGlyph* anchor = nullptr;
  PdfMatrix to_anchor;  // page space -> the anchor's text space
  double u0 = 0, u1 = 0;
  const PageGlyph* leftmost = nullptr;  // the value's glyph that starts nearest u0
  double leftmost_u = 0;
};

bool on_line(const ValueLine& line, const PageGlyph& g) {
  const PdfPoint at = line.to_anchor.apply(g.centre);
  const PdfPoint anchor_middle = line.to_anchor.apply(line.anchor->centre);
  return std::fabs(at.y - anchor_middle.y) < 0.5 * std::fabs(line.anchor->size);
}

void widen(ValueLine& line, const PageGlyph& g) {
  const double a = line.to_anchor.apply(g.frame.apply(0, 0)).x;
  const double b = line.to_anchor.apply(g.frame.apply(g.extent, 0)).x;
  if (!line.leftmost || std::min(a, b) < line.leftmost_u) {
    line.leftmost = &g;
    line.leftmost_u = std::min(a, b);
  }
  line.u0 = std::min({line.u0, a, b});
  line.u1 = std::max({line.u1, a, b});
}

// Whether the value's glued neighbours come from other streams than its
// own first and last glyphs.
bool drawn_apart(const PageGlyphs& page, const ValueBoxes& value) {
  auto apart = [&](const std::optional<PdfBox>& neighbour, const PdfBox& own) {
    if (!neighbour) return true;
    const PageGlyph* a = glyph_under(page, *neighbour);
    const PageGlyph* b = glyph_under(page, own);
    return a && b && a->stream != b->stream;
  };
  return apart(value.glued_before, value.chars.front()) && apart(value.glued_after, value.chars.back());
}

}  // namespace

std::optional<PageEdits> plan_page_edits(const PageGlyphs& page, const std::vector<ValueBoxes>& values) {
  PageEdits edits;
  for (const ValueBoxes& value : values) {
    if (value.chars.empty() || !drawn_apart(page, value)) continue;
    std::vector<ValueLine> lines;
    for (const PdfBox& box : value.chars) {
      const PageGlyph* g = glyph_under(page, box);
      if (!g || g->vertical || g->render >= 4) return std::nullopt;
      auto line = std::find_if(lines.begin(), lines.end(), [&](const ValueLine& l) { return on_line(l, *g); });
      if (line == lines.end()) {
        const auto inverse = g->frame.inverse();
        if (!inverse) return std::nullopt;
        ValueLine fresh;
        fresh.anchor = g;
        fresh.to_anchor = *inverse;
        fresh.u0 = std::numeric_limits<double>::max();
        fresh.u1 = std::numeric_limits<double>::lowest();
        lines.push_back(fresh);
        line = lines.end() - 1;
      }
      widen(*line, *g);
    }
    if (lines.empty()) continue;
    for (const ValueLine& line : lines) {
      for (const PageGlyph& g : page.glyphs) {
        if (g.vertical != line.anchor->vertical || !on_line(line, g)) continue;
        const double u = line.to_anchor.apply(g.centre).x;
        if (u < line.u0 - 1e-6 || u > line.u1 + 1e-6) continue;
        if (g.render >= 4 || g.size * g.scale == 0) return std::nullopt;
        edits[g.stream].removed[g.op].insert(g.index);
      }
    }
    // The placeholder takes the room of the line the value begins on, shown
    // where the line's leftmost glyph of the value was (so that text read
    // in the content's order reads it in its place).
    const ValueLine& first = lines.front();
    const PageGlyph& anchor = *first.leftmost;
    const auto to_anchor = anchor.frame.inverse();
    if (!to_anchor) return std::nullopt;
    const PdfPoint start = to_anchor->apply(first.anchor->frame.apply(first.u0, 0));
    auto run = placeholder_run(anchor.font, value.placeholder);
    if (!run || run->width <= 0) return std::nullopt;
    PlaceholderSpot spot;
    spot.run = std::move(*run);
    spot.text_matrix = PdfMatrix::translation(start.x, start.y) * anchor.text_matrix;
    spot.glyph = anchor.index;
    spot.size = anchor.size;
    spot.font_token = spot.run.standard.empty() ? page.font_tokens[anchor.font_token] : "";
    // Scaled to fill the room: never wider than the value, and the text
    // after it follows on as it did (a wide gap would read as a column break).
    const double room = first.u1 - first.u0;
    const double natural = spot.run.width * std::fabs(anchor.size) * anchor.scale;
    spot.scale = anchor.scale * std::clamp(room / natural, 0.01, kMaxStretch);
    edits[anchor.stream].spots[anchor.op].push_back(std::move(spot));
  }
  return edits;
}

}  // namespace veskor::backend::exporting
