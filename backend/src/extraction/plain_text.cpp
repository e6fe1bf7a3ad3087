/*
 * Decodes the whole input to UTF-8 and returns it unchanged as the document text under the
 * caller's method name; input that cannot be decoded fails.
 */
#include "extraction/plain_text.hpp"

#include "extraction/text_encoding.hpp"

namespace veskor::backend::extraction {

ExtractionResult extract_plain_text(std::string_view bytes, const char* method) {
  auto text = decode_text_to_utf8(bytes);
  if (!text) return ExtractionResult::fail(kExtractionFailed, "The file does not contain readable text.");
  ExtractedDocument document;
  document.text = std::move(*text);
  document.extraction_method = method;
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
