/*
 * Finds the pages of a PDF that still hold an original value, one page at a time through
 * PdfPageReader. Each page is checked first by its words as poppler lays them out; only when they
 * hold nothing, or when the caller wants the texts, is the extraction's text read as well.
 */
#include "export/pdf/pages_with_values.hpp"

#include <sodium.h>

#include <string>

#include "export/pdf/page_words.hpp"
#include "extraction/pdf_text.hpp"

namespace veskor::backend::exporting {
namespace {

bool holds_value(const std::string& text, const OriginalValues& values) {
  return values.found_in(text) || values.found_in(extraction::lines_joined_at_hyphens(text));
}

}  // namespace

std::string pdf_pages_digest(std::string_view pdf) {
  // Unkeyed BLAKE2b of the whole file, crypto_generichash_BYTES long.
  std::string digest(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                     reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size(), nullptr, 0);
  return digest;
}

std::vector<std::size_t> pdf_pages_with_values(std::string_view pdf, const OriginalValues& values,
                                               std::size_t* count, PdfPagesRead* read) {
  std::vector<std::size_t> out;
  const PdfPageReader reader(pdf);
  if (count) *count = reader.count();
  if (read) {
    read->digest = pdf_pages_digest(pdf);
    read->texts.clear();
    read->texts.reserve(reader.count());
  }
  for (std::size_t i = 0; i < reader.count(); ++i) {
    std::string words;
    // A word that ends a line is followed by a newline, so lines_joined_at_hyphens can see where
    // lines break.
    for (const PageWord& word : reader.page(i, false).words) words += word.text + (word.space_after ? " " : "\n");
    bool holds = holds_value(words, values);
    std::string text;
    // Read only when the words found nothing or `read` needs every page's text.
    if (!holds || read) text = reader.text(i);
    if (!holds) holds = holds_value(text, values);
    if (holds) out.push_back(i);
    if (read) read->texts.push_back(std::move(text));
  }
  return out;
}

}  // namespace veskor::backend::exporting
