/*
 * Single entry point for reading an uploaded file. The format comes from the name or the declared
 * type, and the matching reader runs inside one shared wrapper. The wrapper rejects oversized or
 * empty input and turns any exception into an error result. It then records the MIME type, makes
 * the text and warnings valid UTF-8 with normalised line breaks, and checks the text length in
 * UTF-16 units. extract_pdf_read uses the same wrapper with page texts that were already read.
 */
#include "extraction/extract.hpp"

#include <exception>
#include <new>

#include "extraction/email_text.hpp"
#include "extraction/file_format.hpp"
#include "extraction/office_text.hpp"
#include "extraction/outlook_message.hpp"
#include "extraction/pdf_text.hpp"
#include "extraction/plain_text.hpp"
#include "extraction/readable_text.hpp"
#include "extraction/rtf_text.hpp"
#include "extraction/spreadsheet_text.hpp"
#include "extraction/text_encoding.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::extraction {
namespace {

// One reader per format. Txt and Csv share the plain-text reader and differ only in the method
// label.
ExtractionResult extract_format(FileFormat format, std::string_view bytes, const ExtractionLimits& limits) {
  switch (format) {
    case FileFormat::Txt: return extract_plain_text(bytes, "txt");
    case FileFormat::Csv: return extract_plain_text(bytes, "csv");
    case FileFormat::Rtf: return extract_rtf(bytes, limits);
    case FileFormat::Odt: return extract_odt(bytes, limits);
    case FileFormat::Xlsx: return extract_xlsx(bytes, limits);
    case FileFormat::Pdf: return extract_pdf(bytes, limits);
    case FileFormat::Docx: return extract_docx(bytes, limits);
    case FileFormat::Eml: return extract_eml(bytes, limits);
    case FileFormat::Msg: return extract_msg(bytes, limits);
  }
  // Reached only for a value outside the listed enumerators.
  return ExtractionResult::fail(kUnsupportedFileType, "This file type is not supported.");
}

// The answer of a reader made ready for the rest of the system; `read`
// gives the reader's answer for input within the limits.
template <typename Read>
ExtractionResult extracted(FileFormat format, std::string_view bytes, const ExtractionLimits& limits, Read read) {
  // Size is checked before emptiness, and neither kind of input reaches a reader.
  if (bytes.size() > limits.max_input_bytes) {
    return ExtractionResult::fail(kDocumentTooLarge, "The file is larger than can be processed.");
  }
  if (bytes.empty()) return ExtractionResult::fail(kExtractionFailed, "The file is empty.");

  // ExtractionResult has no public default constructor, so the variable starts as a failure that
  // read() overwrites.
  ExtractionResult result = ExtractionResult::fail(kExtractionFailed, "The document could not be read.");
  try {
    result = read();
  } catch (const std::bad_alloc&) {
    return ExtractionResult::fail(kDocumentTooLarge, "The document needs more memory than is available.");
  } catch (...) {
    return ExtractionResult::fail(kExtractionFailed, "The document could not be read.");
  }
  // A failed result passes through unchanged, skipping the clean-up and the length check.
  if (!result.ok()) return result;

  ExtractedDocument& document = result.document();
  document.mime_type = std::string(mime_type_of(format));
  // Every reader answers UTF-8; bytes a library let through, or names taken
  // from the file (attachments), must not reach the rest of the system as
  // they are: they become U+FFFD.
  document.text = normalize_line_breaks(readable_text(document.text));
  for (ExtractionWarning& warning : document.warnings) {
    warning.message = readable_text(warning.message);
    for (auto& [key, value] : warning.params) value = readable_text(value);
  }
  // The count is in UTF-16 units, so an emoji counts twice. For example, 2,500,001 emoji exceed a
  // limit of 5,000,000.
  const std::size_t chars = util::utf16_length(document.text);
  if (chars > limits.max_text_chars) {
    return ExtractionResult::fail(kDocumentTextTooLong, "The document contains more text than can be processed.",
                                  {{"char_count", std::to_string(chars)},
                                   {"max_chars", std::to_string(limits.max_text_chars)}});
  }
  // `result` holds the document as modified in place above.
  return result;
}

}  // namespace

ExtractionResult extract(std::string_view bytes, std::string_view filename, std::string_view declared_mime,
                         const ExtractionLimits& limits) {
  const auto format = format_of(filename, declared_mime);
  if (!format) return ExtractionResult::fail(kUnsupportedFileType, "This file type is not supported.");
  // The lambda captures by reference, which is safe because format, bytes and limits all outlive
  // the call to extracted.
  return extracted(*format, bytes, limits, [&] { return extract_format(*format, bytes, limits); });
}

ExtractionResult extract_pdf_read(std::string_view bytes, const std::vector<std::string>& page_texts,
                                  const ExtractionLimits& limits) {
  return extracted(FileFormat::Pdf, bytes, limits, [&] { return extract_pdf_pages_read(bytes, page_texts, limits); });
}

}  // namespace veskor::backend::extraction
