// Fuzzes the PDF export of a PDF source: wherever extraction reads the
// document, its first word of letters, confirmed as a person, replaced in
// every place is exported (or refused with an error); the file written reads
// again with as many pages, no longer holds the word in its text, and when
// the check answers "verified" no object of it (the trailer too) holds the
// word in any form once decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoded_objects.hpp"
#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/original_values.hpp"
#include "export/pdf/kept_pages.hpp"
#include "export/pdf/page_words.hpp"
#include "valid_output.hpp"

namespace {

// The first run of three or more ASCII letters standing alone, with its place.
std::string first_word(const std::string& text, std::size_t& at) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && letter(text[j])) ++j;
    const bool alone = (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n') &&
                       (j >= text.size() || text[j] == ' ' || text[j] == '\n');
    if (j - i >= 3 && alone) {
      at = i;
      return text.substr(i, j - i);
    }
    i = j == i ? i + 1 : j;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor::backend;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = extraction::extract(bytes, "fuzz.pdf", "application/pdf", veskor::fuzz::fuzz_limits());
  if (!read.ok()) return 0;
  const std::string& text = read.document().text;
  std::size_t at = 0;
  const std::string word = first_word(text, at);
  exporting::ExportSource source{bytes, "fuzz.pdf", "application/pdf", text, text, {}};
  std::string anonymized = text;
  if (!word.empty()) {
    // ASCII up to the word's end: its UTF-16 place is its byte place only when
    // all before it is ASCII too; the export finds values by surface anyway.
    source.replacements.push_back({word, "[PERSON_1]", at, at + word.size(), "PERSON"});
    anonymized = text.substr(0, at) + "[PERSON_1]" + text.substr(at + word.size());
    source.anonymized_text = anonymized;
  }
  exporting::ExportedFile file;
  try {
    file = exporting::export_document(source, exporting::ExportFormat::Pdf);
  } catch (const exporting::ExportFailure&) {
    return 0;  // refused, with an error
  }
  const auto again = extraction::extract(file.bytes, "fuzz.pdf", "application/pdf", veskor::fuzz::fuzz_limits());
  const bool set_anew = !file.unresolved_surfaces.empty() && file.unresolved_surfaces.front() == exporting::kPdfPagesSetAnew;
  if (!set_anew && exporting::pdf_page_words(file.bytes).size() != exporting::pdf_page_words(bytes).size()) std::abort();
  if (again.ok()) {
    veskor::fuzz::require_valid_output(again);
    if (!word.empty() && exporting::OriginalValues({word}).found_in(again.document().text)) {
      // A value may stay only where the export says a page could not be read.
      if (file.unresolved_surfaces.empty()) std::abort();
    }
  }
  const exporting::ExportQuality quality = exporting::check_export(source, exporting::ExportFormat::Pdf, file);
  if (quality.verified() && !word.empty() && veskor::fuzz::decoded_objects_hold(file.bytes, exporting::OriginalValues({word}))) {
    std::abort();
  }
  return 0;
}
