// Peak memory of the PDF export of a PDF source that keeps its pages: a
// document of pages with a picture each (noise, which does not compress) and
// a replaced name on every page, exported and checked as a stored document
// is. Peak RSS growth divided by the size of the source; the export holds
// the source and the file it writes, so the ratio should stay at or below 2.
// Usage: pdf_export_memory_bench [pages, default 60]
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "extraction/extract.hpp"

#include "support/process_memory.hpp"

namespace {

using veskor::backend::testing::reset_peak;
using veskor::backend::testing::status_kib;

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string source_pdf(int pages) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, 612, 792);
  cairo_t* cr = cairo_create(surface);
  std::mt19937 random(7);
  for (int p = 0; p < pages; ++p) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 500);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
    const int stride = cairo_image_surface_get_stride(image) / 4;
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 600; ++x) pixels[y * stride + x] = random() & 0xFFFFFF;
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, 56, 300);
    cairo_scale(cr, 0.8, 0.8);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (int line = 0; line < 12; ++line) {
      cairo_move_to(cr, 60, 80 + 16 * line);
      const std::string text = "Seite " + std::to_string(p + 1) + ", Zeile " + std::to_string(line + 1) +
                               (line % 4 == 0 ? ": Brief an Erika Musterfrau." : ": ohne Namen.");
      cairo_show_text(cr, text.c_str());
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

// The source of a PDF with its name replaced wherever it stands.
struct Source {
  std::string bytes, text, anonymized;
  veskor::backend::exporting::ExportSource source;
};

bool make_source(int pages, Source& out) {
  using namespace veskor::backend;
  out.bytes = source_pdf(pages);
  const auto read = extraction::extract(out.bytes, "bench.pdf", "application/pdf");
  if (!read.ok()) return false;
  out.text = read.document().text;
  const std::string& text = out.text;
  std::string& anonymized = out.anonymized;
  exporting::ExportSource& source = out.source;
  source = {out.bytes, "bench.pdf", "application/pdf", text, {}, {}};
  const std::string value = "Erika Musterfrau";
  std::size_t at = 0;
  for (std::size_t found = text.find(value); found != std::string::npos; found = text.find(value, at)) {
    anonymized.append(text, at, found - at);
    anonymized += "[PERSON_1]";
    // All before the value is ASCII here: byte and UTF-16 places agree.
    source.replacements.push_back({value, "[PERSON_1]", found, found + value.size()});
    at = found + value.size();
  }
  anonymized.append(text, at);
  source.anonymized_text = anonymized;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veskor::backend;
  const int pages = argc > 1 ? std::atoi(argv[1]) : 60;
  // A first export of one page loads the fonts and libraries once, outside
  // the measurement.
  {
    Source warm;
    if (!make_source(1, warm)) return 2;
    const auto file = exporting::export_document(warm.source, exporting::ExportFormat::Pdf);
    (void)exporting::check_export(warm.source, exporting::ExportFormat::Pdf, file);
  }
  Source in;
  if (!make_source(pages, in)) return 2;
  const std::string& bytes = in.bytes;
  const exporting::ExportSource& source = in.source;

  const long before_kib = status_kib("VmRSS");
  reset_peak();
  std::size_t written = 0;
  bool verified = false;
  {
    const exporting::ExportedFile file = exporting::export_document(source, exporting::ExportFormat::Pdf);
    const exporting::ExportQuality quality = exporting::check_export(source, exporting::ExportFormat::Pdf, file);
    written = file.bytes.size();
    verified = quality.verified();
  }
  const long peak_kib = status_kib("VmHWM");
  const double ratio = double(peak_kib - before_kib) * 1024.0 / double(bytes.size());
  std::printf("PDF export: %d pages, %zu bytes in, %zu bytes out, %s\n", pages, bytes.size(), written,
              verified ? "verified" : "unverified (pictures named)");
  std::printf("PDF export peak RSS growth / source size: %.2f (target <= 2)\n", ratio);
  return 0;
}
