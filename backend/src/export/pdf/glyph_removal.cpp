#include "export/pdf/glyph_removal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace veskor::backend::exporting {
namespace {

// A placeholder longer than its room is first condensed down to this width,
// then set smaller in both directions, down to this share of its size.
constexpr double kMinCondensed = 0.75;
constexpr double kMinSize = 0.4;
// A placeholder set on two baselines inside its value's box: each line at
// most this share of the value's size.
constexpr double kMaxWrappedSize = 0.5;
// The space kept before the next glyph on the line, in ems.
constexpr double kGapBefore = 0.25;
// How far above and below the value's line the lines of its text block lie, in ems.
constexpr double kBlockReach = 4;
// The widest gap along a line that stays inside one text block (a word
// space is about a quarter em; columns and table cells stand further apart).
constexpr double kBlockGap = 1;

// The glyph whose middle lies nearest the character box's middle, when it
// lies inside the box's reach.
const PageGlyph* glyph_under(const PageGlyphs& page, const PdfBox& box) {
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  const double reach = 0.75 * std::max(std::fabs(box.x1 - box.x0), std::fabs(box.y1 - box.y0)) + 0.5;
  const PageGlyph* best = nullptr;
  // Compared squared: a page's glyphs are many, and each char box looks at all.
  double best_squared = std::numeric_limits<double>::max();
  for (const PageGlyph& g : page.glyphs) {
    const double dx = g.centre.x - cx, dy = g.centre.y - cy;
    const double squared = dx * dx + dy * dy;
    if (squared < best_squared && g.size != 0) {
      best_squared = squared;
      best = &g;
    }
  }
  return best && std::sqrt(best_squared) <= reach ? best : nullptr;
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


// Whether a glyph puts ink on the page.
bool drawn(const PageGlyph& g) { return !g.space && g.render != 3 && g.render != 7 && g.size * g.scale != 0; }

// How far past the value's end (in its line's text space) its placeholder
// may reach: up to the next drawn glyph on its line (a word space short of
// it) or, where the value ends the line, up to the edge of its text block:
// as far as the neighbouring lines' text runs on from the value's end
// without a gap wider than a column's or a cell's. Negative where the next
// glyph (punctuation kerned under the value's last letter) begins before
// the value ends: the placeholder stops where it begins.
struct RoomAfter {
  double free = 0;
  // What a placeholder that does not fit otherwise may still take: up to
  // the next glyph on the line, unbounded where none follows.
  double clear = 0;
};

RoomAfter free_room_after(const PageGlyphs& page, const ValueLine& line) {
  const double em = std::fabs(line.anchor->size);
  const PdfPoint middle = line.to_anchor.apply(line.anchor->centre);
  double next = std::numeric_limits<double>::max();
  std::vector<std::pair<double, double>> neighbours;  // the neighbouring lines' glyphs: start, end
  for (const PageGlyph& g : page.glyphs) {
    if (g.vertical != line.anchor->vertical || !drawn(g)) continue;
    const double a = line.to_anchor.apply(g.frame.apply(0, 0)).x;
    const double b = line.to_anchor.apply(g.frame.apply(g.extent, 0)).x;
    const double start = std::min(a, b), end = std::max(a, b);
    if (on_line(line, g)) {
      if (line.to_anchor.apply(g.centre).x > line.u1 + 1e-6) next = std::min(next, start);
      continue;
    }
    const double across = std::fabs(line.to_anchor.apply(g.centre).y - middle.y);
    if (across <= kBlockReach * em && end > line.u1) neighbours.emplace_back(start, end);
  }
  if (next != std::numeric_limits<double>::max()) {
    const double room = next < line.u1 ? next - line.u1 : std::max(0.0, next - kGapBefore * em - line.u1);
    return {room, room};
  }
  std::sort(neighbours.begin(), neighbours.end());
  double block_edge = line.u1;
  for (const auto& [start, end] : neighbours) {
    if (start > block_edge + kBlockGap * em) break;
    block_edge = std::max(block_edge, end);
  }
  return {std::max(0.0, block_edge - line.u1), std::numeric_limits<double>::max()};
}

struct PendingSpot {
  ValueLine line;  // the line the placeholder is drawn on
  std::string placeholder;
  RoomAfter after;
};

// The placeholder split in two where it reads best: at the "_" nearest its
// middle, else at its middle character.
std::pair<std::string, std::string> halves(const std::string& placeholder) {
  const std::size_t middle = placeholder.size() / 2;
  std::size_t cut = 0;
  for (std::size_t i = 1; i + 1 < placeholder.size(); ++i) {
    if (placeholder[i] != '_') continue;
    const auto distance = [&](std::size_t at) { return at > middle ? at - middle : middle - at; };
    if (cut == 0 || distance(i + 1) < distance(cut)) cut = i + 1;
  }
  if (cut == 0) cut = std::max<std::size_t>(1, middle);
  return {placeholder.substr(0, cut), placeholder.substr(cut)};
}

// The placeholder where the value's line's leftmost glyph stood (so that
// text read in the content's order reads it in its place), at the value's
// size and never widened: where it is longer than the value it takes the
// free room after it, then is condensed, then set smaller down to a floor.
// Where it does not fit even so it is set on two baselines inside the
// value's box; where not even that fits, it is condensed into the room
// (`layout_kept` turns false). It never runs into the next glyph.
std::optional<std::vector<PlaceholderSpot>> fitted_spots(const PageGlyphs& page, const PendingSpot& p,
                                                         PlaceholderRun run, bool own_font, bool& layout_kept) {
  const ValueLine& line = p.line;
  const PageGlyph& anchor = *line.leftmost;
  const PdfMatrix to_anchor = *anchor.frame.inverse();
  const PdfPoint start = to_anchor.apply(line.anchor->frame.apply(line.u0, 0));
  PlaceholderSpot spot;
  spot.text_matrix = PdfMatrix::translation(start.x, start.y) * anchor.text_matrix;
  spot.glyph = anchor.index;
  spot.size = anchor.size;
  spot.scale = anchor.scale;
  spot.font_token = run.standard.empty() ? page.font_tokens[anchor.font_token] : "";
  const double em = std::fabs(anchor.size) * std::fabs(anchor.scale);
  const double natural = run.width * em;
  const double room = std::max(0.0, (line.u1 - line.u0) + p.after.free);
  spot.run = std::move(run);
  if (!(natural > 0) || natural <= room) return std::vector<PlaceholderSpot>{spot};
  const double condensed = room / natural;
  if (condensed >= kMinCondensed) {
    spot.scale = anchor.scale * condensed;
    return std::vector<PlaceholderSpot>{spot};
  }
  if (condensed >= kMinCondensed * kMinSize) {
    spot.scale = anchor.scale * kMinCondensed;
    spot.size = anchor.size * condensed / kMinCondensed;
    return std::vector<PlaceholderSpot>{spot};
  }
  // At the floor it may run on past its text block where nothing stands.
  const double clear = (line.u1 - line.u0) + p.after.clear;
  spot.scale = anchor.scale * kMinCondensed;
  spot.size = anchor.size * kMinSize;
  if (natural * kMinCondensed * kMinSize <= clear) return std::vector<PlaceholderSpot>{spot};
  // Two lines, each at most half the value's size, stacked inside its box
  // from its ascent down to its descent.
  const auto [head, tail] = halves(p.placeholder);
  auto head_run = placeholder_run(anchor.font, head, own_font);
  auto tail_run = placeholder_run(anchor.font, tail, own_font);
  if (!head_run || !tail_run || !spot.run.standard.empty() != !head_run->standard.empty() ||
      !spot.run.standard.empty() != !tail_run->standard.empty()) {
    return std::nullopt;
  }
  const double widest = std::max(head_run->width, tail_run->width) * em;
  const double share = widest > 0 ? std::max(0.0, clear) / widest : 0;  // width times size the room allows each line
  const double width = std::clamp(share / kMaxWrappedSize, kMinCondensed, 1.0);
  const double size = std::min(kMaxWrappedSize, share / width);
  const double ascent = anchor.font ? anchor.font->ascent() : 0.95;
  const double descent = anchor.font ? anchor.font->descent() : -0.35;
  if (size >= kMinSize && ascent > descent) {
    std::vector<PlaceholderSpot> out;
    double baseline = ascent * (1 - size);
    for (PlaceholderRun* half : {&*head_run, &*tail_run}) {
      PlaceholderSpot line_spot = spot;
      line_spot.run = std::move(*half);
      line_spot.size = anchor.size * size;
      line_spot.scale = anchor.scale * width;
      line_spot.text_matrix = PdfMatrix::translation(start.x, start.y + baseline * anchor.size) * anchor.text_matrix;
      out.push_back(std::move(line_spot));
      baseline -= (ascent - descent) * size;
    }
    return out;
  }
  // At the floor, condensed as far as its room asks.
  layout_kept = false;
  spot.scale = anchor.scale * std::max(0.0, clear) / (natural * kMinSize);
  return std::vector<PlaceholderSpot>{spot};
}

}  // namespace

std::optional<PageEdits> plan_page_edits(const PageGlyphs& page, const std::vector<ValueBoxes>& values,
                                         bool& layout_kept) {
  layout_kept = true;
  PageEdits edits;
  std::vector<PendingSpot> pending;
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
    // A value broken over lines filled each line it stands on (a table
    // cell's, which may clip what runs past it): its placeholder takes the
    // room of the widest of them and no more.
    const ValueLine* widest = &lines.front();
    for (const ValueLine& line : lines) {
      if (line.u1 - line.u0 > widest->u1 - widest->u0 + 1e-6) widest = &line;
    }
    if (!widest->leftmost || !widest->leftmost->frame.inverse()) return std::nullopt;
    pending.push_back({*widest, value.placeholder, lines.size() == 1 ? free_room_after(page, *widest) : RoomAfter{}});
  }
  // The placeholders of one font come out in one: in the standard font when
  // that font lacks the characters of any of them.
  std::set<const FontMetrics*> lacking;
  for (const PendingSpot& p : pending) {
    if (!font_holds(p.line.leftmost->font, p.placeholder)) lacking.insert(p.line.leftmost->font);
  }
  for (const PendingSpot& p : pending) {
    const PageGlyph& anchor = *p.line.leftmost;
    const bool own_font = !lacking.count(anchor.font);
    auto run = placeholder_run(anchor.font, p.placeholder, own_font);
    if (!run || run->width <= 0) return std::nullopt;
    auto spots = fitted_spots(page, p, std::move(*run), own_font, layout_kept);
    if (!spots) return std::nullopt;
    auto& drawn_here = edits[anchor.stream].spots[anchor.op];
    for (PlaceholderSpot& spot : *spots) drawn_here.push_back(std::move(spot));
  }
  return edits;
}

}  // namespace veskor::backend::exporting
