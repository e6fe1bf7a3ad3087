/*
 * Sets plain text as a PDF with Cairo and Pango, collecting the PDF bytes in a string.
 * pdf_from_text splits the text at each newline and lays out one paragraph at a time in a single
 * PangoLayout as wide as the page between its margins. set_paragraph walks that layout's lines and
 * hands each to Pages, which keeps the vertical position across paragraphs and starts a new page
 * when a line does not fit. Each cairo and Pango object is freed through a unique_ptr deleter.
 */
#include "export/pdf/writer.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <memory>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {
namespace {

// A Pango font description: family, then size in points.
constexpr const char* kFont = "DejaVu Sans 10";

// Cairo's write callback for the PDF stream: the closure is the output string and each chunk is
// appended, so writing never reports failure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct ObjectFree {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct FontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

// Places lines top to bottom and starts a new page when one is full.
class Pages {
 public:
  Pages(cairo_t* cr, const PageGeometry& page) : cr_(cr), page_(page), y_(page.margin_top) {}

  // A line that does not fit below the current position goes on a new page, unless nothing is on
  // the page yet, so a line taller than the space between the margins is drawn anyway instead of
  // starting page after page.
  void place(PangoLayoutLine* line, double height, double baseline) {
    if (y_ + height > page_.height - page_.margin_bottom && y_ > page_.margin_top) {
      cairo_show_page(cr_);
      y_ = page_.margin_top;
    }
    // cairo_move_to takes the baseline point, so the line's baseline offset is added to its top.
    cairo_move_to(cr_, page_.margin_left, y_ + baseline);
    pango_cairo_show_layout_line(cr_, line);
    y_ += height;
  }

 private:
  cairo_t* cr_;
  PageGeometry page_;
  // Top of the next line, measured from the page's top edge.
  double y_;
};

void set_paragraph(PangoLayout* layout, std::string_view paragraph, Pages& pages) {
  // An empty paragraph still takes a line's height.
  const std::string text = paragraph.empty() ? std::string(" ") : std::string(paragraph);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const int top = logical.y;
    // Pango gives the baseline and the line top in layout units, PANGO_SCALE to a unit of the
    // surface, so a baseline 9216 below a top of 0 lies 9 points down.
    const double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter) - top) / PANGO_SCALE;
    pages.place(pango_layout_iter_get_line_readonly(iter), static_cast<double>(logical.height) / PANGO_SCALE, baseline);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

}  // namespace

std::string pdf_from_text(std::string_view text, const PageGeometry& page) {
  std::string out;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_pdf_surface_create_for_stream(append_bytes, &out, page.width, page.height));
  std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
  std::unique_ptr<PangoLayout, ObjectFree> layout(pango_cairo_create_layout(cr.get()));
  std::unique_ptr<PangoFontDescription, FontFree> font(pango_font_description_from_string(kFont));
  pango_layout_set_font_description(layout.get(), font.get());
  // Lines wrap at the width between the margins, in Pango units; a word longer than a line is
  // broken between characters, and no hyphen is added at such breaks.
  pango_layout_set_width(layout.get(),
                         static_cast<int>((page.width - page.margin_left - page.margin_right) * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout.get(), attributes);
  // The layout holds its own reference to the list, so dropping this one keeps the attributes in
  // force.
  pango_attr_list_unref(attributes);

  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  Pages pages(cr.get(), page);
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    // "a\n\nb" gives three paragraphs, the middle one empty, and a trailing newline ends in an
    // empty paragraph that still takes a line.
    set_paragraph(layout.get(), text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), pages);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  // Emits the last page, which Pages never ends itself.
  cairo_show_page(cr.get());
  // The context is destroyed before the surface is finished so all drawing reaches the stream;
  // then a bad surface status or an empty stream counts as failure.
  cr.reset();
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS || out.empty()) {
    throw ExportFailure(kExportFailed, "The PDF could not be written.");
  }
  return out;
}

}  // namespace veskor::backend::exporting
