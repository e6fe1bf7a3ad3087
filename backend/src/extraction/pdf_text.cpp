#include "extraction/pdf_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>
#include <string>

namespace veskor::backend::extraction {
namespace {

void quiet(const std::string&, void*) {}

std::string page_text(const poppler::page& page) {
  const poppler::byte_array utf8 = page.text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
  std::string text(utf8.begin(), utf8.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\f')) text.pop_back();
  return text;
}

}  // namespace

ExtractionResult extract_pdf(std::string_view bytes, const ExtractionLimits& limits) {
  static std::once_flag silenced;
  // Damaged files make the library print diagnostics; the error code says enough.
  std::call_once(silenced, [] { poppler::set_debug_error_function(quiet, nullptr); });

  if (bytes.size() > static_cast<std::size_t>(INT_MAX) || bytes.substr(0, 1024).find("%PDF-") == std::string_view::npos) {
    return ExtractionResult::fail(kExtractionFailed, "The file is not a PDF document.");
  }
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) return ExtractionResult::fail(kExtractionFailed, "The PDF could not be read.");
  if (doc->is_locked()) return ExtractionResult::fail(kPasswordProtected, "The PDF is password-protected.");

  const int pages = doc->pages();
  if (pages <= 0) return ExtractionResult::fail(kExtractionFailed, "The PDF has no pages.");
  if (pages > limits.max_pdf_pages) {
    return ExtractionResult::fail(kDocumentTooLarge, "The PDF has more pages than can be processed.",
                                  {{"page_count", std::to_string(pages)},
                                   {"max_pages", std::to_string(limits.max_pdf_pages)}});
  }

  ExtractedDocument document;
  document.extraction_method = "pdf_text";
  document.page_count = pages;
  int pages_without_text = 0;
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    const std::string text = page ? page_text(*page) : std::string();
    if (text.find_first_not_of(" \t\r\n\f") == std::string::npos) {
      ++pages_without_text;
      continue;
    }
    if (!document.text.empty()) document.text += "\n\n";
    document.text += text;
  }
  if (pages_without_text == pages) {
    return ExtractionResult::fail(kScannedDocument, "The PDF has no text layer; its pages are probably scanned images.");
  }
  if (pages_without_text > 0) {
    document.warnings.push_back({"SCANNED_PAGES",
                                 std::to_string(pages_without_text) + " of " + std::to_string(pages) +
                                     " pages have no text layer and were not read.",
                                 {{"count", std::to_string(pages_without_text)}, {"total", std::to_string(pages)}}});
  }
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
