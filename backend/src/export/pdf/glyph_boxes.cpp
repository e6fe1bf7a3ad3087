/*
 * Finds every glyph a page shows and where it lands in the page's default user space. A
 * GlyphCollector walks a content stream; each text-showing operator appends its glyphs to one
 * shared PageGlyphs, and each Do of a form XObject starts a nested collector with the form's
 * matrix composed onto the current CTM. page_glyphs reads the page's own content first, then each
 * annotation's shown appearance at depth 1, placed by appearance_matrix. Any failure clears
 * PageGlyphs::placeable rather than stopping the page: too many glyphs, nesting past
 * kMaxFormDepth, a direct form, or a stream that throws.
 */
#include "export/pdf/glyph_boxes.hpp"

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>

#include <algorithm>
#include <cmath>

#include "export/pdf/text_state.hpp"

namespace veskor::backend::exporting {
namespace {

// Anything but an array of exactly six numbers gives a default-built PdfMatrix.
PdfMatrix matrix_of(QPDFObjectHandle array) {
  if (!array.isArray() || array.getArrayNItems() != 6) return {};
  double n[6];
  for (int i = 0; i < 6; ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    if (!item.isNumber()) return {};
    n[i] = item.getNumericValue();
  }
  return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

class GlyphCollector : public ContentWalker {
 public:
  GlyphCollector(QPDFObjectHandle resources, PdfMatrix ctm, FontCache& fonts, QPDFObjGen stream, PageGlyphs& out,
                 int depth)
      : ContentWalker(resources, ctm, fonts, false), fonts_(fonts), stream_(stream), out_(out), depth_(depth) {}

 protected:
  // The limit is checked before anything is added, so the glyph list never exceeds kMaxPageGlyphs;
  // an over-full operator adds none of its glyphs.
  bool on_show(std::size_t index, const ShowOperation& show) override {
    const GraphicsState& gs = state();
    const TextParams& text = gs.text;
    if (out_.glyphs.size() + show.glyphs.size() > kMaxPageGlyphs) {
      out_.placeable = false;
      return false;
    }
    // Only a repeat of the last token is skipped: fonts set as A, B, A give three entries, and
    // each glyph indexes the entry in force when it was shown.
    if (out_.font_tokens.empty() || out_.font_tokens.back() != text.font_token) out_.font_tokens.push_back(text.font_token);
    for (std::size_t i = 0; i < show.glyphs.size(); ++i) {
      const PlacedGlyph& placed = show.glyphs[i];
      PageGlyph g;
      g.stream = stream_;
      g.op = index;
      g.index = i;
      g.text_matrix = placed.text_matrix;
      g.frame = placed.text_matrix * gs.ctm;
      g.extent = placed.extent;
      g.size = text.size;
      g.scale = text.scale;
      g.render = text.render;
      g.font = text.font;
      g.font_token = out_.font_tokens.size() - 1;
      g.vertical = text.font && text.font->vertical();
      g.space = placed.shown.word_space;
      // Halfway between ascent and descent, in text space: ascent 0.9, descent -0.2 and size 10
      // give (0.9 - 0.2) / 2 * 10 = 3.5 above the baseline.
      const double middle = text.font ? (text.font->ascent() + text.font->descent()) / 2 * text.size : 0;
      // A vertical glyph advances downward, so its middle lies half its extent below its origin; a
      // horizontal one lies half its extent along the baseline. Both are lifted by the text rise.
      g.centre = g.vertical ? g.frame.apply(0, -placed.extent / 2 + text.rise)
                            : g.frame.apply(placed.extent / 2, middle + text.rise);
      out_.glyphs.push_back(std::move(g));
    }
    return false;
  }

  // Only a Do whose last operand is a name is followed; a name that is missing from /XObject or is
  // no form is ignored.
  void on_operator(std::size_t, const std::string& op, const std::vector<QPDFTokenizer::Token>& values) override {
    if (op != "Do" || values.empty() || values.back().getType() != QPDFTokenizer::tt_name) return;
    QPDFObjectHandle xobjects = resources().isDictionary() ? resources().getKey("/XObject") : QPDFObjectHandle::newNull();
    if (!xobjects.isDictionary()) return;
    QPDFObjectHandle form = xobjects.getKey(values.back().getValue());
    if (!form.isFormXObject()) return;
    collect_form(form, matrix_of(form.getDict().getKey("/Matrix")) * state().ctm, resources(), fonts_, out_,
                 depth_ + 1);
  }

 public:
  static void collect_form(QPDFObjectHandle form, PdfMatrix ctm, QPDFObjectHandle parent_resources, FontCache& fonts,
                           PageGlyphs& out, int depth) {
    // A direct form has no object id, so its glyphs could not be told apart from another stream's.
    if (depth > kMaxFormDepth || !form.getObjGen().isIndirect()) {
      out.placeable = false;
      return;
    }
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    // A form without its own /Resources reads its names from the resources of the stream that drew
    // it.
    GlyphCollector collector(resources.isDictionary() ? resources : parent_resources, ctm, fonts, form.getObjGen(),
                             out, depth);
    collector.read([&](Pl_Discard* discard) { form.filterAsContents(&collector, discard); });
  }

  // Reads the stream through `filter`; a stream that does not read leaves
  // the page unplaceable.
  template <typename Filter>
  void read(Filter filter) {
    Pl_Discard discard;
    try {
      filter(&discard);
    } catch (const std::exception&) {
      out_.placeable = false;
    }
    // Folds the walker's own placeable() state into the page result, whether or not the read
    // threw.
    if (!placeable()) out_.placeable = false;
  }

 private:
  FontCache& fonts_;
  QPDFObjGen stream_;
  PageGlyphs& out_;
  int depth_;
};

}  // namespace

// Example: /BBox [0 0 100 50], a /Matrix that leaves points unchanged and /Rect [10 20 210 70]
// give sx 2, sy 1 and an offset of (10, 20). Malformed arrays give the bare /Matrix.
PdfMatrix appearance_matrix(QPDFObjectHandle appearance, QPDFObjectHandle rect_array) {
  const PdfMatrix matrix = matrix_of(appearance.getDict().getKey("/Matrix"));
  QPDFObjectHandle bbox = appearance.getDict().getKey("/BBox");
  if (!bbox.isArray() || bbox.getArrayNItems() != 4 || !rect_array.isArray() || rect_array.getArrayNItems() != 4) {
    return matrix;
  }
  double b[4], r[4];
  for (int i = 0; i < 4; ++i) {
    if (!bbox.getArrayItem(i).isNumber() || !rect_array.getArrayItem(i).isNumber()) return matrix;
    b[i] = bbox.getArrayItem(i).getNumericValue();
    r[i] = rect_array.getArrayItem(i).getNumericValue();
  }
  // The box's four corners are transformed, since a rotating /Matrix can turn any of them into the
  // extreme one.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const PdfPoint corner : {matrix.apply(b[0], b[1]), matrix.apply(b[2], b[1]), matrix.apply(b[0], b[3]),
                                matrix.apply(b[2], b[3])}) {
    x0 = std::min(x0, corner.x);
    y0 = std::min(y0, corner.y);
    x1 = std::max(x1, corner.x);
    y1 = std::max(y1, corner.y);
  }
  // /Rect corners may be given in either order, so they are sorted first.
  const double rx0 = std::min(r[0], r[2]), ry0 = std::min(r[1], r[3]);
  const double rx1 = std::max(r[0], r[2]), ry1 = std::max(r[1], r[3]);
  // A box that is flat on an axis keeps scale 1 on it instead of dividing by zero.
  const double sx = x1 - x0 > 1e-9 ? (rx1 - rx0) / (x1 - x0) : 1;
  const double sy = y1 - y0 > 1e-9 ? (ry1 - ry0) / (y1 - y0) : 1;
  return matrix * PdfMatrix{sx, 0, 0, sy, rx0 - sx * x0, ry0 - sy * y0};
}

QPDFObjectHandle shown_appearance(QPDFObjectHandle annotation) {
  QPDFObjectHandle flags = annotation.getKey("/F");
  // Bit value 2 of /F is the Hidden flag.
  if (flags.isInteger() && (flags.getIntValue() & 2)) return QPDFObjectHandle::newNull();
  QPDFObjectHandle ap = annotation.getKey("/AP");
  if (!ap.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle normal = ap.getKey("/N");
  if (normal.isStream()) return normal;
  if (!normal.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle state = annotation.getKey("/AS");
  // Several appearance states with no /AS, or an /AS missing from /N, leave nothing shown.
  if (state.isName() && normal.getKey(state.getName()).isStream()) return normal.getKey(state.getName());
  return QPDFObjectHandle::newNull();
}

PageGlyphs page_glyphs(QPDFPageObjectHelper& page, FontCache& fonts) {
  PageGlyphs out;
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  GlyphCollector collector(resources, PdfMatrix{}, fonts, page.getObjectHandle().getObjGen(), out, 0);
  collector.read([&](Pl_Discard* discard) { page.filterContents(&collector, discard); });
  for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
    QPDFObjectHandle appearance = shown_appearance(annotation.getObjectHandle());
    if (!appearance.isStream()) continue;
    const PdfMatrix ctm = appearance_matrix(appearance, annotation.getObjectHandle().getKey("/Rect"));
    // The page's resources are passed as the fallback for an appearance without its own.
    GlyphCollector::collect_form(appearance, ctm, resources, fonts, out, 1);
  }
  return out;
}

}  // namespace veskor::backend::exporting
