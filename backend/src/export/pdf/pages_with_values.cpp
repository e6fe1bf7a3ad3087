#include "export/pdf/pages_with_values.hpp"

#include <string>

#include "export/pdf/page_words.hpp"
#include "extraction/pdf_text.hpp"

namespace veskor::backend::exporting {
namespace {

bool holds_value(const std::string& text, const OriginalValues& values) {
  return values.found_in(text) || values.found_in(extraction::lines_joined_at_hyphens(text));
}

}  // namespace

std::vector<std::size_t> pdf_pages_with_values(std::string_view pdf, const OriginalValues& values,
                                               std::size_t* count) {
  std::vector<std::size_t> out;
  const PdfPageReader reader(pdf);
  if (count) *count = reader.count();
  for (std::size_t i = 0; i < reader.count(); ++i) {
    std::string text;
    for (const PageWord& word : reader.page(i, false).words) text += word.text + (word.space_after ? " " : "\n");
    if (holds_value(text, values) || holds_value(reader.text(i), values)) out.push_back(i);
  }
  return out;
}

}  // namespace veskor::backend::exporting
