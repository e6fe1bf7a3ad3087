/*
 * Makes the downloadable restored file from an upload and its restored text. A file read by text
 * recognition gets no file. TXT and CSV get the restored text as it is, and a PDF gets a new PDF
 * written from that text, or .txt if that fails. DOCX, ODT, XLSX, RTF, EML and MSG go through the
 * exporter, which replaces each placeholder span inside the uploaded package with its original.
 * Coded warnings tell the user about re-flowed layout, downgrades, placeholders left in place,
 * missing attachments or failure.
 */
#include "deanonymization/file_restore.hpp"

#include <algorithm>

#include "export/exporter.hpp"
#include "export/pdf/writer.hpp"
#include "extraction/file_format.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::deanonymization {
namespace {

using extraction::FileFormat;

constexpr const char* kPdfLayoutAdjusted = "PDF_LAYOUT_ADJUSTED";
constexpr const char* kPdfDowngradedToTxt = "PDF_DOWNGRADED_TO_TXT";
constexpr const char* kOcrFormatUnavailable = "OCR_FORMAT_PRESERVATION_UNAVAILABLE";
constexpr const char* kEmailOriginalUnavailable = "EMAIL_RESTORE_ORIGINAL_UNAVAILABLE";
// Not in the page's table of known codes; it shows the message.
constexpr const char* kFileRestoreIncomplete = "FILE_RESTORE_INCOMPLETE";
constexpr const char* kFileRestoreFailed = "FILE_RESTORE_FAILED";

// "letter.answer.docx" -> "letter.answer_restored.docx"; the folder part of
// a name is dropped.
std::string restored_filename(std::string_view uploaded, std::string_view format) {
  // Both separators are searched, so "C:\in\a.txt" and "in/a.txt" both become "a.txt".
  const std::size_t slash = uploaded.find_last_of("/\\");
  if (slash != std::string_view::npos) uploaded.remove_prefix(slash + 1);
  const std::size_t dot = uploaded.rfind('.');
  // The dot > 0 check keeps a name that starts with its only dot whole: ".env" becomes
  // ".env_restored.txt".
  if (dot != std::string_view::npos && dot > 0) uploaded = uploaded.substr(0, dot);
  // A name with nothing left, such as "folder/", becomes "document_restored.<format>".
  std::string stem(uploaded.empty() ? std::string_view("document") : uploaded);
  return stem + "_restored." + std::string(format);
}

RestoredFile text_file(const FileRestoreInput& input, const char* mime, std::string_view format) {
  return {std::string(input.restored_text), mime, restored_filename(input.filename, format), std::string(format)};
}

// The writers replace spans of the extracted text; here the span is the
// placeholder and what goes in is the original value.
exporting::ExportSource export_source(const FileRestoreInput& input) {
  exporting::ExportSource source;
  source.original_bytes = input.bytes;
  source.filename = std::string(input.filename);
  source.mime_type = input.extracted->mime_type;
  source.document_text = input.extracted->text;
  source.anonymized_text = input.restored_text;
  // The exporter takes UTF-16 offsets, so byte offsets are converted: in "é[P_1]" byte 2 becomes
  // unit 1, because "é" is two bytes but one unit.
  util::Utf16Offsets units(input.extracted->text);
  source.replacements.reserve(input.spans.size());
  for (const FileSpan& span : input.spans) {
    // The placeholder is taken as written in the extracted text, so the writer looks for the exact
    // characters the file holds.
    const std::string placeholder(input.extracted->text.substr(span.begin, span.end - span.begin));
    const std::size_t start = units.at(span.begin);
    const std::size_t end = units.at(span.end);
    source.replacements.push_back({placeholder, std::string(span.original), start, end});
  }
  return source;
}

// Only these formats are written back in a format of their own, and MSG is written as EML; every
// other format gets no exported file.
std::optional<exporting::ExportFormat> written_as(FileFormat format) {
  switch (format) {
    case FileFormat::Docx: return exporting::ExportFormat::Docx;
    case FileFormat::Odt: return exporting::ExportFormat::Odt;
    case FileFormat::Xlsx: return exporting::ExportFormat::Xlsx;
    case FileFormat::Rtf: return exporting::ExportFormat::Rtf;
    case FileFormat::Eml:
    case FileFormat::Msg: return exporting::ExportFormat::Eml;
    default: return std::nullopt;
  }
}

std::optional<RestoredFile> pdf_file(const FileRestoreInput& input, std::vector<RestoreWarning>& warnings) {
  try {
    // The PDF is written again from the restored text, so the layout warning is added whenever
    // this succeeds.
    RestoredFile file{exporting::pdf_from_text(input.restored_text), "application/pdf",
                      restored_filename(input.filename, "pdf"), "pdf"};
    warnings.push_back({kPdfLayoutAdjusted,
                        "Restoring the originals made some text longer, so the PDF was re-flowed (paragraphs may "
                        "run longer or pages may shift). The content is complete and unchanged.",
                        {}});
    return file;
  } catch (const exporting::ExportFailure&) {
    warnings.push_back({kPdfDowngradedToTxt,
                        "A PDF's layout can't be preserved when restoring originals, so the restored text is "
                        "provided as .txt instead.",
                        {}});
    return text_file(input, "text/plain; charset=utf-8", "txt");
  }
}

}  // namespace

std::optional<RestoredFile> restore_file_format(const FileRestoreInput& input, std::vector<RestoreWarning>& warnings) {
  // Checked before the format, so any extraction method containing "ocr" gives no file, whatever
  // the file's type.
  if (input.extracted->extraction_method.find("ocr") != std::string::npos) {
    warnings.push_back({kOcrFormatUnavailable,
                        "This file was read with text recognition, so a format-preserving file is not available. "
                        "The restored text and the .txt file are complete.",
                        {}});
    return std::nullopt;
  }
  const auto format = extraction::format_of(input.filename, input.extracted->mime_type);
  // A format that cannot be recognised gives no file and no warning; the restored text is still
  // answered.
  if (!format) return std::nullopt;
  switch (*format) {
    case FileFormat::Txt: return text_file(input, "text/plain; charset=utf-8", "txt");
    // The text of a CSV file is the file itself.
    case FileFormat::Csv: return text_file(input, "text/csv; charset=utf-8", "csv");
    case FileFormat::Pdf: return pdf_file(input, warnings);
    default: break;
  }
  const auto export_format = written_as(*format);
  if (!export_format) return std::nullopt;
  try {
    const exporting::ExportSource source = export_source(input);
    exporting::ExportedFile made = exporting::export_document(source, *export_format);
    // Either code means at least one span stayed unreplaced; the file is still offered, with a
    // warning.
    const bool unplaced = std::any_of(made.warning_codes.begin(), made.warning_codes.end(), [](const std::string& c) {
      return c == exporting::kWarnReplacementUnplaced || c == exporting::kWarnTextMapMismatch;
    });
    if (unplaced) {
      warnings.push_back({kFileRestoreIncomplete,
                          "Some placeholders could not be put back inside the file. The restored text is complete.",
                          {}});
    }
    // The number of replaced attachments goes to the page as the "count" parameter.
    if (made.attachments_replaced > 0) {
      warnings.push_back({kEmailOriginalUnavailable,
                          "The original email couldn't be found on this machine, so the original attachments were "
                          "not re-attached. The restored text is complete.",
                          {{"count", std::to_string(made.attachments_replaced)}}});
    }
    // The name and format follow the written format rather than the upload, so an MSG upload is
    // named after EML.
    const std::string word(exporting::format_word(*export_format));
    return RestoredFile{std::move(made.bytes), made.content_type, restored_filename(input.filename, word), word};
  } catch (const std::exception& failure) {
    // A damaged package or a library refusing: the text is still answered.
    warnings.push_back({kFileRestoreFailed,
                        std::string("The restored file could not be made (") + failure.what() +
                            "). The restored text is complete.",
                        {}});
    // No file, but the caller still answers the restored text along with this warning.
    return std::nullopt;
  }
}

}  // namespace veskor::backend::deanonymization
