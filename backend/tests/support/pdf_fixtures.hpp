#pragma once

// Small PDFs drawn with cairo for the PDF export tests, and what the tests
// read back from a PDF: its pages' sizes, its objects as qpdf's QDF form
// writes them (every stream decoded).
#include <cairo-pdf.h>
#include <cairo.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <string>
#include <vector>

#include "written_pdf.hpp"

namespace veskor::backend::testing {

// One page of a fixture: its size, lines of text (in one column or two),
// an optional picture, and quarter turns it is shown rotated by.
struct FixturePage {
  double width = 612, height = 792;
  std::vector<std::string> lines;
  bool two_columns = false;
  bool picture = false;
  int quarter_turns = 0;
};

inline cairo_status_t append_fixture_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The pages drawn with cairo (DejaVu Sans 11, lines 16 points apart from
// the top margin; the second column starts at the page's middle); pages
// with quarter turns get /Rotate set by qpdf afterwards.
inline std::string fixture_pdf(const std::vector<FixturePage>& pages) {
  std::string pdf;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append_fixture_bytes, &pdf, pages.front().width, pages.front().height);
  cairo_t* cr = cairo_create(surface);
  for (const FixturePage& page : pages) {
    cairo_pdf_surface_set_size(surface, page.width, page.height);
    if (page.picture) {
      cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
      cairo_t* ic = cairo_create(image);
      cairo_set_source_rgb(ic, 0.2, 0.5, 0.8);
      cairo_paint(ic);
      cairo_destroy(ic);
      cairo_set_source_surface(cr, image, page.width - 140, 40);
      cairo_paint(cr);
      cairo_surface_destroy(image);
    }
    cairo_rectangle(cr, 60, page.height - 60, page.width - 120, 2);  // a drawing: a rule at the foot
    cairo_set_source_rgb(cr, 0.5, 0, 0);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    const std::size_t per_column = page.two_columns ? (page.lines.size() + 1) / 2 : page.lines.size();
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
      const bool second = i >= per_column;
      cairo_move_to(cr, second ? page.width / 2 + 10 : 60, 90 + 16.0 * static_cast<double>(second ? i - per_column : i));
      cairo_show_text(cr, page.lines[i].c_str());
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);

  bool rotated = false;
  for (const FixturePage& page : pages) rotated = rotated || page.quarter_turns != 0;
  if (!rotated) return pdf;
  QPDF q;
  q.processMemoryFile("fixture", pdf.data(), pdf.size());
  auto helpers = QPDFPageDocumentHelper(q).getAllPages();
  for (std::size_t i = 0; i < helpers.size() && i < pages.size(); ++i) {
    if (pages[i].quarter_turns) {
      helpers[i].getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(90 * pages[i].quarter_turns));
    }
  }
  return written_pdf(q);
}

// A page's size as shown (rotation applied) and its rotation.
struct ShownPage {
  double width = 0, height = 0;
  int orientation = 0;
  bool operator==(const ShownPage& o) const {
    return std::abs(width - o.width) < 0.01 && std::abs(height - o.height) < 0.01 && orientation == o.orientation;
  }
};

inline std::vector<ShownPage> shown_pages(const std::string& pdf) {
  std::vector<ShownPage> out;
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!doc) return out;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    const poppler::rectf box = page->page_rect(poppler::media_box);
    out.push_back({box.width(), box.height(), static_cast<int>(page->orientation())});
  }
  return out;
}

// The whole file as qpdf's QDF form writes it: every object uncompressed,
// every stream it can decode decoded.
inline std::string qdf_text(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("export", pdf.data(), pdf.size());
  std::string out;
  Pl_String sink("qdf", nullptr, out);
  QPDFWriter writer(q);
  writer.setOutputPipeline(&sink);
  writer.setQDFMode(true);
  writer.setDecodeLevel(qpdf_dl_all);
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.write();
  return out;
}

}  // namespace veskor::backend::testing
