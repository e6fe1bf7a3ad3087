#include "export/pdf/text_overlay.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr const char* kOverlayFont = "DejaVu Sans";

cairo_status_t append_overlay_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct OverlaySurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct OverlayContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct OverlayLayoutFree {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct OverlayFontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

// Where a word's text starts, how long and how thick its box is, and the
// angle its text runs at, by the direction it runs in.
struct WordFrame {
  double x = 0, y = 0, length = 0, thickness = 0, angle = 0;
};

WordFrame frame_of(const PageWord& w, double shift) {
  switch (w.rotation) {
    case 1: return {w.right, w.top + shift, w.bottom - w.top, w.right - w.left, M_PI / 2};
    case 2: return {w.right - shift, w.bottom, w.right - w.left, w.bottom - w.top, M_PI};
    case 3: return {w.left, w.bottom - shift, w.bottom - w.top, w.right - w.left, -M_PI / 2};
    default: return {w.left + shift, w.top, w.right - w.left, w.bottom - w.top, 0};
  }
}

// Where a word's box starts and ends along its line, in the direction its
// text runs.
double start_along(const PageWord& w) {
  switch (w.rotation) {
    case 1: return w.top;
    case 2: return -w.right;
    case 3: return -w.bottom;
    default: return w.left;
  }
}

double end_along(const PageWord& w) {
  switch (w.rotation) {
    case 1: return w.bottom;
    case 2: return -w.left;
    case 3: return -w.top;
    default: return w.right;
  }
}

// Draws one word; answers how much longer (or, negative, shorter) than its
// old box it came out.
double draw_word(cairo_t* cr, PangoLayout* layout, PangoFontDescription* font, const PlacedWord& placed, double shift) {
  const WordFrame frame = frame_of(placed.word, shift);
  if (!(frame.length > 0.01 && frame.thickness > 0.01) || placed.word.text.empty()) return 0;
  pango_font_description_set_absolute_size(font, frame.thickness * 0.75 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, placed.word.text.c_str(), static_cast<int>(placed.word.text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE;
  const double height = static_cast<double>(logical.height) / PANGO_SCALE;
  if (!(width > 0 && height > 0)) return 0;
  const double scale_y = frame.thickness / height;
  const double scale_x = placed.replaced ? scale_y : frame.length / width;
  cairo_save(cr);
  cairo_translate(cr, frame.x, frame.y);
  cairo_rotate(cr, frame.angle);
  cairo_scale(cr, scale_x, scale_y);
  cairo_move_to(cr, -static_cast<double>(logical.x) / PANGO_SCALE, -static_cast<double>(logical.y) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  return placed.replaced ? width * scale_x - frame.length : 0;
}

}  // namespace

std::string draw_overlay_pages(const std::vector<OverlayPage>& pages) {
  std::string out;
  if (pages.empty()) return out;
  std::unique_ptr<cairo_surface_t, OverlaySurfaceFree> surface(
      cairo_pdf_surface_create_for_stream(append_overlay_bytes, &out, pages.front().width, pages.front().height));
  std::unique_ptr<cairo_t, OverlayContextFree> cr(cairo_create(surface.get()));
  std::unique_ptr<PangoLayout, OverlayLayoutFree> layout(pango_cairo_create_layout(cr.get()));
  std::unique_ptr<PangoFontDescription, OverlayFontFree> font(pango_font_description_from_string(kOverlayFont));
  for (const OverlayPage& page : pages) {
    cairo_pdf_surface_set_size(surface.get(), page.width, page.height);
    // Cairo leaves out what is drawn fully transparent; one step above is
    // still not seen.
    cairo_set_source_rgba(cr.get(), 0, 0, 0, page.invisible ? 1.0 / 255 : 1.0);
    // The words after a replaced one on its line move along by what it
    // changed in length, up to a gap wider than a word space (a column or
    // a table cell starts there). Past it, and where a reading order leaves
    // a line to come back to it (a table read by columns), a word moves
    // only as far as a word drawn past its box before it on its line still
    // reaches.
    struct Reach {
      const PageWord* word;
      double end;  // where it ends as drawn, along its line
    };
    std::vector<Reach> reaching;
    double shift = 0;
    const PlacedWord* previous = nullptr;
    for (const PlacedWord& placed : page.words) {
      const PageWord& w = placed.word;
      const double thickness = w.rotation % 2 ? w.right - w.left : w.bottom - w.top;
      if (!previous || !same_line(previous->word, w) ||
          start_along(w) - end_along(previous->word) > thickness) {
        shift = 0;
      }
      if (!w.text.empty()) {
        for (const Reach& r : reaching) {
          if (same_line(*r.word, w) && start_along(w) >= start_along(*r.word)) {
            shift = std::max(shift, r.end + 0.25 * thickness - start_along(w));
          }
        }
      }
      const double grown = draw_word(cr.get(), layout.get(), font.get(), placed, shift);
      if (!w.text.empty()) {
        if (shift + grown > 0.01) reaching.push_back({&w, end_along(w) + shift + grown});
        previous = &placed;
      }
      shift += grown;
    }
    cairo_show_page(cr.get());
  }
  layout.reset();
  cr.reset();
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS || out.empty()) {
    throw ExportFailure(kExportFailed, "The PDF text could not be drawn.");
  }
  return out;
}

}  // namespace veskor::backend::exporting
