// Memory of the PDF export of a PDF source that keeps its pages, exported
// and checked as a stored document is, in three measures:
//  - pictures [pages, default 60]: pages with a picture each (noise, which
//    does not compress) and a replaced name on every page. Peak RSS growth
//    divided by the size of the source; the export holds the source and the
//    file it writes, so the ratio should stay at or below 2.
//  - names [pages, default 400]: a text PDF, one name a page, every page
//    edited. Peak RSS growth against 2 x the source + 64 MiB: the pages'
//    glyphs and boxes go once each page is written.
//  - repeat [file, default tracemonkey_a11y.pdf of the shared documents]
//    [exports, default 100]: one process exporting the same paper again and
//    again on a pool of worker threads, as the backend's server does.
//    Resident memory after all against after the first five: at most 1.5.
// The allocator is tuned as the backend's server tunes it
// (VESKOR_BENCH_DEFAULT_ARENAS=1 lifts its arena cap, for comparison).
// Usage: pdf_export_memory_bench [pictures|names|repeat] [...]; a number
// alone is the pictures' page count.
#include <cairo-pdf.h>
#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "server/allocator_tuning.hpp"

#include "support/process_memory.hpp"
#include "support/shared_documents.hpp"

namespace {

using veskor::backend::testing::reset_peak;
using veskor::backend::testing::status_kib;

// A name of its own for each page: a given and a family name from short
// lists, the family name numbered in letters past their combinations.
std::string page_name(int page) {
  static const char* given[] = {"Erika", "Jonas", "Mira", "Lukas", "Anna", "Felix", "Lena", "Paul"};
  static const char* family[] = {"Musterfrau", "Becker", "Weber", "Schulz", "Wagner", "Hoffmann", "Koch", "Richter"};
  std::string extra;
  for (int n = page / 64; n > 0; n /= 26) extra += static_cast<char>('a' + n % 26);
  return std::string(given[page % 8]) + " " + family[(page / 8) % 8] + extra;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A page's twelve lines of text, each "Seite P, Zeile L" and the ending
// `ending` gives it.
template <typename Ending>
void draw_lines(cairo_t* cr, int page, Ending ending) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  for (int line = 0; line < 12; ++line) {
    cairo_move_to(cr, 60, 80 + 16 * line);
    const std::string text = "Seite " + std::to_string(page + 1) + ", Zeile " + std::to_string(line + 1) + ending(line);
    cairo_show_text(cr, text.c_str());
  }
  cairo_show_page(cr);
}

// Pages of a picture and twelve lines each, or (`text_only`) of twelve
// lines, one of them a name of its own a page.
std::string source_pdf(int pages, bool text_only = false) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, 612, 792);
  cairo_t* cr = cairo_create(surface);
  std::mt19937 random(7);
  for (int p = 0; p < pages; ++p) {
    if (text_only) {
      draw_lines(cr, p, [p](int line) {
        return line == 4 ? ": Brief an " + page_name(p) + "." : std::string(": ohne Namen, nur ein Satz.");
      });
      continue;
    }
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
    draw_lines(cr, p, [](int line) {
      return std::string(line % 4 == 0 ? ": Brief an Erika Musterfrau." : ": ohne Namen.");
    });
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

// The source of a PDF with its values replaced wherever they stand.
struct Source {
  std::string bytes, text, anonymized;
  veskor::backend::exporting::ExportSource source;
};

bool make_source(std::string bytes, const std::vector<std::string>& values, Source& out) {
  using namespace veskor::backend;
  out.bytes = std::move(bytes);
  const auto read = extraction::extract(out.bytes, "bench.pdf", "application/pdf");
  if (!read.ok()) return false;
  out.text = read.document().text;
  const std::string& text = out.text;
  exporting::ExportSource& source = out.source;
  source = {out.bytes, "bench.pdf", "application/pdf", text, {}, {}};
  // Every place of every value, in the text's order.
  std::vector<std::pair<std::size_t, std::size_t>> places;  // start, value index
  for (std::size_t v = 0; v < values.size(); ++v) {
    for (std::size_t found = text.find(values[v]); found != std::string::npos; found = text.find(values[v], found + 1)) {
      places.emplace_back(found, v);
    }
  }
  std::sort(places.begin(), places.end());
  std::size_t at = 0;
  for (const auto& [found, v] : places) {
    if (found < at) continue;
    const std::string placeholder = "[PERSON_" + std::to_string(v + 1) + "]";
    out.anonymized.append(text, at, found - at);
    out.anonymized += placeholder;
    // Byte places; the export finds values by their surface anyway.
    source.replacements.push_back({values[v], placeholder, found, found + values[v].size()});
    at = found + values[v].size();
  }
  out.anonymized.append(text, at);
  source.anonymized_text = out.anonymized;
  return !source.replacements.empty();
}

bool make_source(int pages, Source& out) { return make_source(source_pdf(pages), {"Erika Musterfrau"}, out); }

// Exports and checks; whether the check said "verified".
bool export_and_check(const veskor::backend::exporting::ExportSource& source, std::size_t* written = nullptr) {
  using namespace veskor::backend;
  const exporting::ExportedFile file = exporting::export_document(source, exporting::ExportFormat::Pdf);
  const exporting::ExportQuality quality = exporting::check_export(source, exporting::ExportFormat::Pdf, file);
  if (written) *written = file.bytes.size();
  return quality.verified();
}

void warm_up() {
  // A first export of one page loads the fonts and libraries once, outside
  // the measurement.
  Source warm;
  if (make_source(1, warm)) export_and_check(warm.source);
}

int pictures(int pages) {
  Source in;
  if (!make_source(pages, in)) return 2;
  const long before_kib = status_kib("VmRSS");
  reset_peak();
  std::size_t written = 0;
  const bool verified = export_and_check(in.source, &written);
  const long peak_kib = status_kib("VmHWM");
  const double ratio = double(peak_kib - before_kib) * 1024.0 / double(in.bytes.size());
  std::printf("PDF export: %d pages, %zu bytes in, %zu bytes out, %s\n", pages, in.bytes.size(), written,
              verified ? "verified" : "unverified (pictures named)");
  std::printf("PDF export peak RSS growth / source size: %.2f (target <= 2)\n", ratio);
  return 0;
}

int names(int pages) {
  std::vector<std::string> values;
  for (int p = 0; p < pages; ++p) values.push_back(page_name(p));
  Source in;
  if (!make_source(source_pdf(pages, true), values, in)) return 2;
  const long before_kib = status_kib("VmRSS");
  reset_peak();
  std::size_t written = 0;
  const bool verified = export_and_check(in.source, &written);
  const long peak_kib = status_kib("VmHWM");
  const double growth_mib = double(peak_kib - before_kib) / 1024.0;
  const double budget_mib = 2.0 * double(in.bytes.size()) / (1024.0 * 1024.0) + 64.0;
  std::printf("PDF export of a text PDF: %d pages, one name a page, %zu bytes in, %zu bytes out, %s\n", pages,
              in.bytes.size(), written, verified ? "verified" : "unverified");
  std::printf("PDF export peak RSS growth: %.1f MiB, %.3f MiB a page; / (2 x source + 64 MiB): %.2f (target <= 1)\n",
              growth_mib, growth_mib / pages, growth_mib / budget_mib);
  return 0;
}

// The first word of five or more letters starting with a capital: a stand-in
// for a confirmed name.
std::string first_capitalised_word(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
    if (j - i >= 5 && std::isupper(static_cast<unsigned char>(text[i]))) return text.substr(i, j - i);
    i = j == i ? i + 1 : j;
  }
  return {};
}

int repeat(const std::string& path, int exports) {
  const std::string bytes = veskor::backend::testing::read_bytes(path);
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 2;
  }
  const auto read = veskor::backend::extraction::extract(bytes, "bench.pdf", "application/pdf");
  if (!read.ok()) return 2;
  const std::string value = first_capitalised_word(read.document().text);
  Source in;
  if (value.empty() || !make_source(bytes, {value}, in)) return 2;

  // A pool of worker threads taking the exports in turn, one at a time.
  constexpr int kWorkers = 8;
  std::mutex lock;
  std::condition_variable turn_changed;
  int turn = 0;
  long after_five_kib = 0;
  std::vector<long> rss(exports, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = w; i < exports; i += kWorkers) {
        {
          std::unique_lock<std::mutex> held(lock);
          turn_changed.wait(held, [&] { return turn == i; });
        }
        export_and_check(in.source);
        std::lock_guard<std::mutex> held(lock);
        rss[i] = status_kib("VmRSS");
        if (i == 4) after_five_kib = rss[i];
        ++turn;
        turn_changed.notify_all();
      }
    });
  }
  for (std::thread& t : workers) t.join();
  long highest = 0;
  for (long r : rss) highest = std::max(highest, r);
  std::printf("PDF export of %s (\"%s\" replaced) %d times on %d threads\n", path.c_str(), value.c_str(), exports,
              kWorkers);
  std::printf("resident after 5: %.1f MiB, after %d: %.1f MiB, highest: %.1f MiB; last / after 5: %.2f (target <= 1.5)\n",
              after_five_kib / 1024.0, exports, rss.back() / 1024.0, highest / 1024.0,
              double(rss.back()) / double(after_five_kib));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  veskor::backend::keep_freed_memory_for_reuse();
  // VESKOR_BENCH_DEFAULT_ARENAS=1: the C library's own arena limit (eight
  // per processor) instead of the server's cap, for comparison.
  if (const char* uncapped = std::getenv("VESKOR_BENCH_DEFAULT_ARENAS"); uncapped && *uncapped == '1') {
    mallopt(M_ARENA_MAX, 8 * static_cast<int>(std::thread::hardware_concurrency()));
  }
  const std::string mode = argc > 1 ? argv[1] : "pictures";
  warm_up();
  if (mode == "names") return names(argc > 2 ? std::atoi(argv[2]) : 400);
  if (mode == "repeat") {
    return repeat(argc > 2 ? argv[2] : (veskor::backend::testing::shared_documents_dir() / "pdf" / "tracemonkey_a11y.pdf").string(),
                  argc > 3 ? std::atoi(argv[3]) : 100);
  }
  if (mode == "pictures") return pictures(argc > 2 ? std::atoi(argv[2]) : 60);
  return pictures(std::atoi(mode.c_str()));
}
