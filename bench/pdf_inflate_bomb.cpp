// Time and peak memory of the PDF export and its check on an inflate bomb: a
// one-page PDF with a stream that is Flate inside Flate, a few kilobytes that
// inflate to 1 GiB. The export is refused ("EXPORT_FAILED", too large to
// check) and the check names the file's streams instead of reading them
// whole: both within the decode budget of a small file (16 MiB), so well
// under a second and some tens of MiB.
// Usage: pdf_inflate_bomb_bench [MiB inflated, default 1024]
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"

#include "support/process_memory.hpp"
#include "support/inflate_bomb.hpp"
#include "support/written_pdf.hpp"

namespace {

using veskor::backend::testing::reset_peak;
using veskor::backend::testing::status_kib;

std::string bomb_pdf(int mebibytes) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
      "/BaseFont /Helvetica >> >> >> >>"));
  page.replaceKey("/Contents", q.newStream("BT /F1 12 Tf 72 720 Td (Brief an Erika Musterfrau) Tj ET"));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
  veskor::backend::testing::add_inflate_bomb(q, mebibytes);
  return veskor::backend::testing::written_pdf(q);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veskor::backend;
  const int mebibytes = argc > 1 ? std::atoi(argv[1]) : 1024;
  const std::string bytes = bomb_pdf(mebibytes);
  const std::string text = "Brief an Erika Musterfrau";
  const std::string anonymized = "Brief an [PERSON_1]";
  exporting::ExportSource source{bytes, "bomb.pdf", "application/pdf", text, anonymized, {}};
  source.replacements.push_back({"Erika Musterfrau", "[PERSON_1]", 9, 25, "PERSON"});

  // A first export of a harmless file loads fonts and libraries once,
  // outside the measurement.
  {
    const std::string harmless = bomb_pdf(1);
    exporting::ExportSource warm = source;
    warm.original_bytes = harmless;
    const exporting::ExportedFile file = exporting::export_document(warm, exporting::ExportFormat::Pdf);
    (void)exporting::check_export(warm, exporting::ExportFormat::Pdf, file);
  }
  const long before_kib = status_kib("VmRSS");
  reset_peak();
  const auto start = std::chrono::steady_clock::now();
  std::string outcome = "exported";
  try {
    (void)exporting::export_document(source, exporting::ExportFormat::Pdf);
  } catch (const exporting::ExportFailure& e) {
    outcome = e.code() + ": " + e.what();
  }
  const double export_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  exporting::ExportedFile unchanged;
  unchanged.bytes = bytes;
  const exporting::ExportQuality quality = exporting::check_export(source, exporting::ExportFormat::Pdf, unchanged);
  const double total_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak_kib = status_kib("VmHWM");
  std::printf("PDF inflate bomb: %zu bytes inflating to %d MiB; export: %s\n", bytes.size(), mebibytes, outcome.c_str());
  std::printf("PDF inflate bomb: export %.3f s, export and check %.3f s (target < 1), check %s\n", export_seconds,
              total_seconds, quality.verified() ? "verified" : "unverified");
  std::printf("PDF inflate bomb: peak RSS growth %.1f MiB (target < 100)\n", double(peak_kib - before_kib) / 1024.0);
  return 0;
}
